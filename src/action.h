// The action index of a move: placements first in point order, the pass last. A board
// of width w and height h has w * h + 1 actions.
//
// Sizes are bytes, so every product below is formed in 64 bits and cannot overflow.
#pragma once

#include <cstdint>
#include <optional>

#include "move.h"

namespace quovel {

// None for an action above width * height. With a zero width or height only action 0
// (the pass) is a move, and the division is never reached.
constexpr std::optional<Move> action_to_move(uint64_t action, uint8_t width, uint8_t height) {
    const uint64_t area = uint64_t(width) * height;
    if (action == area) return Move::pass();
    if (action > area) return std::nullopt;
    return Move::place(uint8_t(action % width), uint8_t(action / width));
}

// No bounds test: a placement off the board maps to another point's index or beyond.
constexpr uint64_t move_to_action(const Move& move, uint8_t width, uint8_t height) {
    if (move.is_pass()) return uint64_t(width) * height;
    return uint64_t(move.position.row) * width + move.position.col;
}

}  // namespace quovel
