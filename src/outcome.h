// The result of a finished game. The optional outcome of a game is the same byte with
// NoOutcome = 3; the Python layer indexes its four-entry reward table by it.
#pragma once

#include <cstdint>
#include <string>

#include "check.h"

namespace quovel {

enum class GameOutcome : uint8_t { BlackWin = 0, WhiteWin = 1, Draw = 2 };
enum class OptionalOutcome : uint8_t { BlackWin = 0, WhiteWin = 1, Draw = 2, None = 3 };

constexpr OptionalOutcome some(GameOutcome o) { return OptionalOutcome(uint8_t(o)); }
constexpr bool has_outcome(OptionalOutcome o) { return o != OptionalOutcome::None; }
constexpr GameOutcome outcome_of(OptionalOutcome o) { return GameOutcome(uint8_t(o)); }

inline std::string to_string(GameOutcome o) {
    switch (o) {
        case GameOutcome::BlackWin: return "Black wins";
        case GameOutcome::WhiteWin: return "White wins";
        case GameOutcome::Draw: return "Draw";
    }
    fail_check("invalid GameOutcome");
}

inline std::string debug_name(GameOutcome o) {
    switch (o) {
        case GameOutcome::BlackWin: return "BlackWin";
        case GameOutcome::WhiteWin: return "WhiteWin";
        case GameOutcome::Draw: return "Draw";
    }
    fail_check("invalid GameOutcome");
}

inline std::string debug_string(OptionalOutcome o) {
    if (!has_outcome(o)) return "None";
    return "Some(" + debug_name(outcome_of(o)) + ")";
}

}  // namespace quovel
