// A move: a placement at a point, or a pass (whose point is never read).
#pragma once

#include <cstdint>
#include <string>

#include "position.h"

namespace quovel {

enum class MoveKind : uint8_t { Place = 0, Pass = 1 };

struct Move {
    // A default Move is a pass.
    MoveKind kind = MoveKind::Pass;
    Position position;

    static constexpr Move place(Position p) { return Move{MoveKind::Place, p}; }
    static constexpr Move place(uint8_t col, uint8_t row) { return place(Position{col, row}); }
    static constexpr Move pass() { return Move{MoveKind::Pass, Position{}}; }
    constexpr bool is_pass() const { return kind == MoveKind::Pass; }

    friend constexpr bool operator==(const Move& a, const Move& b) {
        // Two passes are equal whatever their positions hold, because a pass's point is never
        // read.
        return a.kind == b.kind && (a.is_pass() || a.position == b.position);
    }
};

// Debug text with zero-based coordinates: Place(3, 15) here is the vertex "D16" in GTP.
inline std::string to_string(const Move& m) {
    if (m.is_pass()) return "Pass";
    return "Place(" + std::to_string(m.position.col) + ", " + std::to_string(m.position.row) + ")";
}

}  // namespace quovel
