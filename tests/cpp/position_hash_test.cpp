/*
 * Tests the position hash in three ways: against fixed values for a few boards, against
 * SipHash-1-3 over a byte stream built by hand for every word count, and for telling apart the
 * side to move and board sizes. It also checks that PositionHasher, built once from a base board,
 * gives the full hash for boards that differ from that base in different places. Boards are built
 * by board_with from lists of point indices per colour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "all_word_counts.h"
#include "position_hash.h"

using namespace quovel;

namespace {

// Indices are set as given, without a bounds check; an index listed in both lists sets both
// colours.
template <unsigned NW>
Board<NW> board_with(unsigned width, unsigned height, std::vector<unsigned> black, std::vector<unsigned> white) {
    auto b = Board<NW>::create(uint8_t(width), uint8_t(height));
    for (unsigned i : black) b.black.set(i);
    for (unsigned i : white) b.white.set(i);
    return b;
}

// Writes the value little-endian: 0x0102 becomes the bytes 02 01 00 00 00 00 00 00.
void append_u64(std::vector<uint8_t>& out, uint64_t v) {
    for (int k = 0; k < 8; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

}  // namespace

// These values pin the hash, so any change to the stream layout or the key shows up here. On a 9x9
// board, index 29 is column 2, row 3 (3 * 9 + 2); on a 4x4 board, index 15 is (3, 3).
TEST(PositionHash, KnownValues) {
    const auto B = Player::Black, W = Player::White;
    struct Case {
        const char* name;
        uint64_t actual;
        uint64_t expected;
    };
    const Case cases[] = {
        {"empty 4x4, Black", compute_position_hash(board_with<1>(4, 4, {}, {}), B), 0xcf199c22cb8f8d8f},
        {"empty 4x4, White", compute_position_hash(board_with<1>(4, 4, {}, {}), W), 0x285cf47f59899a5c},
        {"empty 9x9, Black", compute_position_hash(board_with<2>(9, 9, {}, {}), B), 0xfc5dd0db6a8c047c},
        {"empty 9x9, White", compute_position_hash(board_with<2>(9, 9, {}, {}), W), 0xb514f804fcaa1461},
        {"empty 19x19, Black", compute_position_hash(board_with<6>(19, 19, {}, {}), B), 0xf547b21da68d51d8},
        {"9x9 black (2,3), White", compute_position_hash(board_with<2>(9, 9, {29}, {}), W), 0x023c91d9185be6cb},
        {"4x4 black (0,0) white (3,3), Black", compute_position_hash(board_with<1>(4, 4, {0}, {15}), B),
         0xa44c28c937cc407d},
    };
    // The case name goes into the failure message so that a mismatch says which board it was.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// For every word count the hash is SipHash-1-3 of the 16 * NW + 19 byte stream: NW,
// black words, NW, white words, width, height, side.
TEST(PositionHash, StreamLayoutForEveryWordCount) {
    // for_each_word_count calls the lambda once per supported word count; the count is carried in
    // the type of wc, and size_for_words picks a board that needs it.
    for_each_word_count([](auto wc) {
        constexpr unsigned NW = decltype(wc)::value;
        const auto [w, h] = size_for_words(NW);
        const unsigned last = w * h - 1;
        // Stones sit at both ends of the index range, so both the first and the last words of each
        // colour are non-zero.
        const auto board = board_with<NW>(w, h, {0, last}, {1, last - 1});
        for (Player side : {Player::Black, Player::White}) {
            std::vector<uint8_t> stream;
            append_u64(stream, NW);
            for (uint64_t word : board.black.words) append_u64(stream, word);
            append_u64(stream, NW);
            for (uint64_t word : board.white.words) append_u64(stream, word);
            stream.push_back(uint8_t(w));
            stream.push_back(uint8_t(h));
            // The side byte is 0x01 for Black and 0xff for White.
            stream.push_back(side == Player::Black ? 0x01 : 0xff);
            // The length is 8 (NW) + 8 * NW (black) + 8 (NW) + 8 * NW (white) + 3 bytes, so 35 for
            // NW 1.
            ASSERT_EQ(stream.size(), 16 * NW + 19);
            EXPECT_EQ(compute_position_hash(board, side), siphash13(stream)) << "NW " << NW;
        }
    });
}

// Side to move, NW, width and height all enter the hash; 4x8 and 8x4 share NW 1.
TEST(PositionHash, DistinguishesSideAndSize) {
    // Seven boards times two sides give 14 hashes, and any collision shrinks the set.
    std::set<uint64_t> seen;
    for (Player side : {Player::Black, Player::White}) {
        seen.insert(compute_position_hash(board_with<1>(4, 4, {}, {}), side));
        seen.insert(compute_position_hash(board_with<1>(4, 8, {}, {}), side));
        seen.insert(compute_position_hash(board_with<1>(8, 4, {}, {}), side));
        seen.insert(compute_position_hash(board_with<1>(8, 8, {}, {}), side));
        seen.insert(compute_position_hash(board_with<2>(9, 9, {}, {}), side));
        seen.insert(compute_position_hash(board_with<2>(9, 9, {0}, {}), side));
        seen.insert(compute_position_hash(board_with<2>(9, 9, {}, {0}), side));
    }
    EXPECT_EQ(seen.size(), 14u);
}

// Resuming from the base board's stream must give compute_position_hash for boards that
// differ from it in their first word, their last word, only in white, in both colours,
// everywhere or nowhere.
TEST(PositionHasher, MatchesFullHashWhereverBoardsDiffer) {
    for_each_word_count([](auto wc) {
        constexpr unsigned NW = decltype(wc)::value;
        const auto [w, h] = size_for_words(NW);
        const unsigned last = w * h - 1;
        const auto base = board_with<NW>(w, h, {0, last}, {1, last - 1});
        // The hasher is built from base alone; each board below is hashed against it.
        const PositionHasher<NW> hasher(base);
        // In order: base itself, a board without black 0, one without black last, one without
        // white last - 1, one with white moved from 1 to 2, one with every stone moved, and an
        // empty board.
        const std::vector<Board<NW>> boards = {
            base,
            board_with<NW>(w, h, {last}, {1, last - 1}),
            board_with<NW>(w, h, {0}, {1, last - 1}),
            board_with<NW>(w, h, {0, last}, {1}),
            board_with<NW>(w, h, {0, last}, {2, last - 1}),
            board_with<NW>(w, h, {2, last - 2}, {3, last}),
            board_with<NW>(w, h, {}, {}),
        };
        for (size_t k = 0; k < boards.size(); ++k)
            for (Player side : {Player::Black, Player::White})
                EXPECT_EQ(hasher(boards[k], side), compute_position_hash(boards[k], side)) << "NW " << NW << " board " << k;
    });
}
