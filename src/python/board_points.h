// Reading and writing one point of a board from Python coordinates, shared by the
// classes that expose get_piece() and set_piece().
#pragma once

#include <cstdint>
#include <optional>

#include "board.h"
#include "internal_error.h"

namespace quovel::python {

// 1 for a Black stone, -1 for a White one, nothing for an empty or off-board point.
// Coordinates are reduced to their low byte first.
template <unsigned NW>
std::optional<int8_t> piece_at(const Board<NW>& board, uint64_t col_arg, uint64_t row_arg) {
    const uint8_t col = uint8_t(col_arg), row = uint8_t(row_arg);
    if (col >= board.width || row >= board.height) return std::nullopt;
    const unsigned i = unsigned(row) * board.width + col;
    if (board.black.get(i)) return int8_t{1};
    if (board.white.get(i)) return int8_t{-1};
    return std::nullopt;
}

// Writes a stone (1, -1) or an empty point (nothing); no capture or rule is applied.
// The piece is checked before the point, so a bad piece fails even off the board.
template <unsigned NW>
void put_piece(Board<NW>& board, uint64_t col_arg, uint64_t row_arg, std::optional<int8_t> piece) {
    if (piece && *piece != 1 && *piece != -1) fail("Invalid player value");
    const uint8_t col = uint8_t(col_arg), row = uint8_t(row_arg);
    if (col >= board.width || row >= board.height) return;
    const unsigned i = unsigned(row) * board.width + col;
    board.black.clear(i);
    board.white.clear(i);
    if (piece == 1) board.black.set(i);
    if (piece == -1) board.white.set(i);
}

}  // namespace quovel::python
