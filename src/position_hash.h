// The position hash: a board plus the side to move, as one 64-bit value. Superko
// compares positions only through it, so a 64-bit collision counts as a repetition.
//
// The board encoding written here (each bitboard as NW then its words, then width and
// height) also opens the content hashes of games.
#pragma once

#include <cstdint>

#include "bitboard.h"
#include "board.h"
#include "player.h"
#include "siphash.h"

namespace quovel {

// The player's signed byte: 0x01 for Black, 0xFF for White.
constexpr uint8_t player_byte(Player p) { return uint8_t(int8_t(p)); }

template <unsigned NW>
constexpr void write_bitboard(ZeroKeyHasher& hasher, const Bitboard<NW>& bb) {
    hasher.write_u64(NW);
    for (uint64_t word : bb.words) hasher.write_u64(word);
}

template <unsigned NW>
constexpr void write_board(ZeroKeyHasher& hasher, const Board<NW>& board) {
    write_bitboard(hasher, board.black);
    write_bitboard(hasher, board.white);
    hasher.write_u8(board.width);
    hasher.write_u8(board.height);
}

// Every write up to the last three bytes is block-aligned, so the words go straight
// into the SipHash state without buffering.
template <unsigned NW>
constexpr uint64_t compute_position_hash(const Board<NW>& board, Player to_move) {
    ZeroKeyHasher hasher;
    write_board(hasher, board);
    hasher.write_u8(player_byte(to_move));
    return hasher.finish();
}

}  // namespace quovel
