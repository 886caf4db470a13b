// A board point, not tied to a board: it may lie off it, and users test col < width
// and row < height themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitboard.h"

namespace quovel {

struct Position {
    uint8_t col = 0;
    uint8_t row = 0;

    static constexpr Position from_index(unsigned index, unsigned width) {
        QUOVEL_CHECK(width != 0, "attempt to calculate the remainder with a divisor of zero");
        return Position{uint8_t(index % width), uint8_t(index / width)};
    }
    constexpr unsigned index(unsigned width) const { return unsigned(row) * width + col; }
    friend constexpr bool operator==(Position, Position) = default;
};

inline std::string debug_string(Position p) {
    return "Position { col: " + std::to_string(p.col) + ", row: " + std::to_string(p.row) + " }";
}

// The set points of one colour in ascending index, jumping from set bit to set bit.
template <unsigned NW>
std::vector<Position> stone_positions(const Bitboard<NW>& stones, uint8_t width) {
    std::vector<Position> out;
    stones.for_each([&](unsigned i) {
        if (out.size() == out.capacity()) out.reserve(out.empty() ? 4 : 2 * out.capacity());
        out.push_back(Position::from_index(i, width));
    });
    return out;
}

}  // namespace quovel
