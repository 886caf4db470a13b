// The stones of one position. black and white never share a point and hold no bit at
// or above width * height; the field order is the order the position hash reads.
#pragma once

#include <cstdint>
#include <string>

#include "bitboard.h"

namespace quovel {

template <unsigned NW>
struct Board {
    Bitboard<NW> black;
    Bitboard<NW> white;
    uint8_t width = 0;
    uint8_t height = 0;

    static Board create(uint8_t width, uint8_t height) {
        check_board_size(NW, width, height);
        Board b;
        b.width = width;
        b.height = height;
        return b;
    }

    friend bool operator==(const Board&, const Board&) = default;
};

// Top row first, one "|x|" cell per point, then a footer of column numbers.
template <unsigned NW>
std::string to_string(const Board<NW>& board) {
    std::string out;
    out.reserve(size_t(board.height) * (2 * board.width + 2) + 3 * board.width + 2);
    for (unsigned row = board.height; row-- > 0;) {
        out += '|';
        for (unsigned col = 0; col < board.width; ++col) {
            const unsigned i = row * board.width + col;
            out += board.black.get(i) ? 'B' : board.white.get(i) ? 'W' : '.';
            out += '|';
        }
        out += '\n';
    }
    out += ' ';
    for (unsigned col = 0; col < board.width; ++col) {
        out += std::to_string(col);
        out += ' ';
    }
    out += '\n';
    return out;
}

}  // namespace quovel
