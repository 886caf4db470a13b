/*
 * Tests Bitboard and BoardGeometry against plain reference models. Bitboard is an array of NW
 * 64-bit words with one bit per point, and BoardGeometry supplies a board's masks and neighbour
 * step. The models are a vector of bools, a per-point neighbour rule and a stack-based flood
 * search. Most tests run for every word count from 1 to 16 through for_each_word_count, on boards
 * built from seeded generators so that a failure repeats. Out-of-range indices throw
 * InternalError, whose message names the word count and the word.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "all_word_counts.h"
#include "bitboard.h"

using namespace quovel;

namespace {

// The reference model: one bool per bit position.
template <unsigned NW>
std::vector<bool> bits_of(const Bitboard<NW>& bb) {
    std::vector<bool> bits(64 * NW);
    // Bit i lives in word i / 64 at bit i % 64, so index 70 is bit 6 of word 1.
    for (unsigned i = 0; i < 64 * NW; ++i) bits[i] = (bb.words[i / 64] >> (i % 64)) & 1;
    return bits;
}

template <unsigned NW>
Bitboard<NW> random_bitboard(std::mt19937_64& rng) {
    Bitboard<NW> bb;
    for (auto& w : bb.words) w = rng();
    return bb;
}

template <unsigned NW>
std::vector<unsigned> shift_distances() {
    // Distances at and around word edges and the full width, plus 5000, which is far past any
    // board; the model expects a shift of the whole width or more to leave no bit set.
    return {0, 1, 2, 31, 63, 64, 65, 127, 128, 64 * NW - 1, 64 * NW, 64 * NW + 1, 5000};
}

// Point i sits at col i % width, row i / width. A step is added only if it stays on the board, so
// the last point of one row is never a neighbour of the first point of the next.
std::set<unsigned> naive_neighbors(unsigned i, unsigned width, unsigned height) {
    const unsigned col = i % width, row = i / width;
    std::set<unsigned> out;
    if (col > 0) out.insert(i - 1);
    if (col + 1 < width) out.insert(i + 1);
    if (row > 0) out.insert(i - width);
    if (row + 1 < height) out.insert(i + width);
    return out;
}

template <unsigned NW>
std::set<unsigned> as_set(const Bitboard<NW>& bb) {
    std::set<unsigned> out;
    bb.for_each([&](unsigned i) { out.insert(i); });
    return out;
}

}  // namespace

TEST(Bitboard, ShiftsMatchBitModelForEveryWordCount) {
    std::mt19937_64 rng(7);
    for_each_word_count([&](auto nw) {
        constexpr unsigned NW = decltype(nw)::value;
        for (int trial = 0; trial < 20; ++trial) {
            const auto bb = random_bitboard<NW>(rng);
            const auto bits = bits_of(bb);
            for (unsigned n : shift_distances<NW>()) {
                std::vector<bool> left(64 * NW), right(64 * NW);
                for (unsigned i = 0; i < 64 * NW; ++i) {
                    // Bits pushed past the top are dropped by shl, and bits pushed below zero are
                    // dropped by shr.
                    if (i + n < 64 * NW) left[i + n] = bits[i];
                    if (i >= n) right[i - n] = bits[i];
                }
                EXPECT_EQ(bits_of(bb.shl(n)), left) << "NW=" << NW << " shl " << n;
                EXPECT_EQ(bits_of(bb.shr(n)), right) << "NW=" << NW << " shr " << n;
            }
        }
    });
}

TEST(Bitboard, CountAndLowestMatchNaiveScan) {
    std::mt19937_64 rng(11);
    for_each_word_count([&](auto nw) {
        constexpr unsigned NW = decltype(nw)::value;
        for (int trial = 0; trial < 50; ++trial) {
            Bitboard<NW> bb;
            // Sparse boards so that empty words and the no-bit case occur.
            const unsigned n = trial % 5;
            for (unsigned k = 0; k < n; ++k) bb.set(rng() % (64 * NW));
            const auto bits = bits_of(bb);
            unsigned count = 0;
            std::optional<unsigned> lowest;
            for (unsigned i = 0; i < bits.size(); ++i)
                if (bits[i]) {
                    ++count;
                    if (!lowest) lowest = i;
                }
            EXPECT_EQ(bb.count_ones(), count);
            EXPECT_EQ(bb.lowest_index(), lowest);
            EXPECT_EQ(bb.empty(), count == 0);
        }
    });
}

TEST(Bitboard, LowestIndexSearchesWordZeroFirst) {
    EXPECT_EQ(Bitboard<2>{}.lowest_index(), std::nullopt);
    // Bit 64 is bit 0 of word 1, so the search has to pass the empty word 0 to find it.
    EXPECT_EQ(Bitboard<2>::single(64).lowest_index(), 64u);
}

TEST(Bitboard, IndexCheckNamesWordCountAndWord) {
    Bitboard<2> bb;
    bb.set(127);  // past a 9x9 area but inside the words: allowed
    EXPECT_TRUE(bb.get(127));
    try {
        // Index 128 needs word 2 of a two-word board; the message reports the word count 2 and the
        // word 128 / 64 = 2.
        bb.set(128);
        FAIL();
    } catch (const InternalError& e) {
        EXPECT_STREQ(e.what(), "index out of bounds: the len is 2 but the index is 2");
        EXPECT_TRUE(std::string(e.where.file_name()).ends_with("bitboard.h"));  // the report names the check
    }
    EXPECT_THROW((void)bb.get(1000), InternalError);
    EXPECT_THROW(bb.clear(128), InternalError);
    // single() checks its index the same way: bit 64 would be in word 1 of a one-word board.
    EXPECT_THROW(Bitboard<1>::single(64), InternalError);
}

TEST(BoardGeometry, MasksOfFourByFour) {
    const auto g = BoardGeometry<1>::create(4, 4);
    // On a 4x4 board bits 0 to 15 are on the board. The east mask clears bits 0, 4, 8 and 12
    // (column 0), and the west mask clears bits 3, 7, 11 and 15 (column 3).
    EXPECT_EQ(g.board_mask.words[0], 0xFFFFu);
    EXPECT_EQ(g.east_mask.words[0], 0xFFFFu & ~0x1111u);
    EXPECT_EQ(g.west_mask.words[0], 0xFFFFu & ~0x8888u);
    EXPECT_EQ(g.area, 16);
    // An 8x8 area fills one word exactly, so every bit is on the board.
    EXPECT_EQ(BoardGeometry<1>::create(8, 8).board_mask.words[0], ~uint64_t{0});
}

TEST(BoardGeometry, NeighborsOfEveryPointMatchNaiveRule) {
    const std::vector<std::pair<unsigned, unsigned>> sizes = {
        {4, 4}, {8, 8}, {8, 9}, {9, 9}, {16, 16}, {19, 19}, {5, 7}, {4, 32}, {32, 4}, {32, 32}};
    auto check = [](auto nw, unsigned width, unsigned height) {
        constexpr unsigned NW = decltype(nw)::value;
        // create() accepts only the word count the area needs, so every other NW is skipped for
        // this size.
        if ((width * height + 63) / 64 != NW) return;
        const auto g = BoardGeometry<NW>::create(width, height);
        for (unsigned i = 0; i < g.area; ++i) {
            const auto n = g.neighbors(Bitboard<NW>::single(i));
            EXPECT_EQ(as_set(n), naive_neighbors(i, width, height)) << width << "x" << height << " point " << i;
            // No neighbour lands outside the board mask, even from points in the last row or
            // column.
            EXPECT_EQ(and_not(n, g.board_mask), Bitboard<NW>{});
        }
    };
    for (auto [w, h] : sizes) for_each_word_count([&](auto nw) { check(nw, w, h); });
}

TEST(BoardGeometry, NeighborsOfAPairIncludeEachOther) {
    const auto g = BoardGeometry<1>::create(4, 4);
    Bitboard<1> pair;
    pair.set(0);
    pair.set(1);
    // Neighbours of a set include the set's own points where they touch: 0 and 1 reach each other
    // as well as 2, 4 and 5.
    EXPECT_EQ(as_set(g.neighbors(pair)), (std::set<unsigned>{0, 1, 2, 4, 5}));
}

TEST(BoardGeometry, NeighborsCrossWordsOnNineteen) {
    const auto g = BoardGeometry<6>::create(19, 19);
    // On 19x19, point 50 is col 12, row 2, and 69 is the point above it, so the step crosses from
    // word 0 into word 1. Point 70 is col 13, row 3, and 51 is the point below it, so the step
    // crosses back.
    EXPECT_TRUE(g.neighbors(Bitboard<6>::single(50)).get(69));
    EXPECT_TRUE(g.neighbors(Bitboard<6>::single(70)).get(51));
}

TEST(BoardGeometry, SizeChecksInOrder) {
    struct Case {
        unsigned width, height;
        const char* message;
    };
    // Width is checked before height, and both before the word count. Both 3x3 and 33x4 report the
    // width, 9x33 reports the height, and 19x19 needs (361 + 63) / 64 = 6 words, not 1.
    const Case cases[] = {
        {3, 3, "Board width must be between 4 and 32"},
        {33, 4, "Board width must be between 4 and 32"},
        {9, 33, "Board height must be between 4 and 32"},
        {4, 3, "Board height must be between 4 and 32"},
        {19, 19, "NW=1 does not match board 19x19 (need 6)"},
    };
    for (const auto& c : cases) {
        try {
            BoardGeometry<1>::create(c.width, c.height);
            ADD_FAILURE() << c.width << "x" << c.height;
        } catch (const InternalError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // 32x32 is the largest board: 1024 points in 16 words.
    EXPECT_NO_THROW(BoardGeometry<16>::create(32, 32));
}

TEST(FloodFill, MatchesNaiveSearchOnRandomSets) {
    std::mt19937_64 rng(3);
    auto check = [&](auto nw, unsigned width, unsigned height) {
        constexpr unsigned NW = decltype(nw)::value;
        const auto g = BoardGeometry<NW>::create(width, height);
        for (int trial = 0; trial < 30; ++trial) {
            Bitboard<NW> within;
            for (unsigned i = 0; i < g.area; ++i)
                if (rng() % 100 < 55) within.set(i);
            const auto seed = within.lowest_index();
            // An empty set has no seed, so that trial is skipped.
            if (!seed) continue;
            std::set<unsigned> seen{*seed};
            std::vector<unsigned> stack{*seed};
            while (!stack.empty()) {
                unsigned p = stack.back();
                stack.pop_back();
                for (unsigned q : naive_neighbors(p, width, height))
                    if (within.get(q) && seen.insert(q).second) stack.push_back(q);
            }
            EXPECT_EQ(as_set(flood_fill(Bitboard<NW>::single(*seed), within, g)), seen);
        }
    };
    for_each_word_count([&](auto nw) {
        constexpr unsigned NW = decltype(nw)::value;
        auto [w, h] = size_for_words(NW);
        check(nw, w, h);
        // size_for_words picks the narrowest board for each count, so 19x19 and the largest 32x32
        // board are added as extra cases.
        if constexpr (NW == 6) check(nw, 19, 19);
        if constexpr (NW == 16) check(nw, 32, 32);
    });
}

TEST(FloodFill, DiagonalStoneIsNotConnected) {
    const auto g = BoardGeometry<1>::create(4, 4);
    Bitboard<1> stones;
    for (unsigned i : {0u, 1u, 4u, 5u, 10u}) stones.set(i);
    // Point 10 (col 2, row 2) touches 5 only diagonally, so the fill from 0 stops at the 2x2
    // block.
    EXPECT_EQ(as_set(flood_fill(Bitboard<1>::single(0), stones, g)), (std::set<unsigned>{0, 1, 4, 5}));
}
