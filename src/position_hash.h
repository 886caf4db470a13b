// The position hash: a board plus the side to move, as one 64-bit value. Superko
// compares positions only through it, so a 64-bit collision counts as a repetition.
//
// The board encoding written here (each bitboard as NW then its words, then width and
// height) also opens the content hashes of games.
#pragma once

#include <array>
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

// compute_position_hash for many boards that differ from one base board in a few words,
// as the positions of a local reading do: the hasher's state after each word of the base
// board's stream is kept, and a board's hash resumes from the last word it shares.
template <unsigned NW>
class PositionHasher {
public:
    explicit PositionHasher(const Board<NW>& base) : base_(base) {
        ZeroKeyHasher hasher;
        for (unsigned i = 0; i < ITEMS; ++i) {
            prefix_[i] = hasher;
            hasher.write_u64(item(base_, i));
        }
        prefix_[ITEMS] = hasher;
    }

    uint64_t operator()(const Board<NW>& board, Player to_move) const {
        unsigned k = 0;
        while (k < NW && board.black.words[k] == base_.black.words[k]) ++k;
        ZeroKeyHasher hasher;
        if (k < NW) {
            hasher = prefix_[1 + k];
            for (; k < NW; ++k) hasher.write_u64(board.black.words[k]);
            hasher.write_u64(NW);
            k = 0;
        } else {
            k = 0;
            while (k < NW && board.white.words[k] == base_.white.words[k]) ++k;
            hasher = prefix_[NW + 2 + k];
        }
        for (; k < NW; ++k) hasher.write_u64(board.white.words[k]);
        hasher.write_u8(board.width);
        hasher.write_u8(board.height);
        hasher.write_u8(player_byte(to_move));
        return hasher.finish();
    }

private:
    // The stream's 64-bit items: NW, the black words, NW, the white words.
    static constexpr unsigned ITEMS = 2 * NW + 2;
    static uint64_t item(const Board<NW>& board, unsigned i) {
        if (i == 0 || i == NW + 1) return NW;
        return i <= NW ? board.black.words[i - 1] : board.white.words[i - NW - 2];
    }

    Board<NW> base_;
    std::array<ZeroKeyHasher, ITEMS + 1> prefix_;  // [i]: after the first i items of the base
};

}  // namespace quovel
