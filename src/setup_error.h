// Why a set-up position is refused, with the point concerned.
#pragma once

#include <cstdint>
#include <string>

#include "position.h"

namespace quovel {

// The numeric values are fixed explicitly; to_string and debug_string each map every kind to its
// own text.
enum class SetupErrorKind : uint8_t {
    PositionOutOfBounds = 0,
    PositionRepeated = 1,
    StoneGroupWithoutLiberties = 2,
};

struct SetupError {
    SetupErrorKind kind;
    Position position;
    friend constexpr bool operator==(const SetupError&, const SetupError&) = default;
};

// The point is printed column first. For example, PositionRepeated at column 3, row 5 gives "setup
// position (3, 5) was listed more than once".
inline std::string to_string(const SetupError& e) {
    const std::string point =
        "(" + std::to_string(e.position.col) + ", " + std::to_string(e.position.row) + ")";
    switch (e.kind) {
        case SetupErrorKind::PositionOutOfBounds: return "setup position " + point + " is out of bounds";
        case SetupErrorKind::PositionRepeated: return "setup position " + point + " was listed more than once";
        case SetupErrorKind::StoneGroupWithoutLiberties:
            return "setup stone group containing " + point + " has no liberties";
    }
    // Reached only when kind holds a value outside the three enumerators, such as one made by a
    // cast.
    fail_check("invalid SetupError");
}

inline std::string debug_string(const SetupError& e) {
    // Any kind other than the first two is named StoneGroupWithoutLiberties, so an out-of-range
    // value does not fail here.
    const char* name = e.kind == SetupErrorKind::PositionOutOfBounds ? "PositionOutOfBounds"
                       : e.kind == SetupErrorKind::PositionRepeated  ? "PositionRepeated"
                                                                     : "StoneGroupWithoutLiberties";
    return std::string(name) + "(" + debug_string(e.position) + ")";
}

}  // namespace quovel
