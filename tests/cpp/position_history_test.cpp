#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "position_history.h"

using namespace quovel;

TEST(PositionHistory, StartsEmpty) {
    const PositionHistory h;
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(h.size(), 0u);
    EXPECT_FALSE(h.contains(0));
    EXPECT_TRUE(h.sorted_hashes().empty());
    PositionHistory g;
    EXPECT_FALSE(g.remove(5));
    EXPECT_EQ(g, h);
}

// Pass, pass, take-back: the starting position was reached twice and is still held
// after one of its occurrences is taken back.
TEST(PositionHistory, CountsOccurrences) {
    for (uint64_t start : {uint64_t{0}, uint64_t{0xcf199c22cb8f8d8f}, ~uint64_t{0}}) {
        const uint64_t after_pass = start ^ 0x55;
        PositionHistory h;
        h.add(start);
        h.add(after_pass);
        h.add(start);
        EXPECT_EQ(h.size(), 2u);
        EXPECT_EQ(h.count(start), 2u);

        EXPECT_TRUE(h.remove(start));
        EXPECT_TRUE(h.contains(start));
        EXPECT_TRUE(h.remove(after_pass));
        EXPECT_FALSE(h.contains(after_pass));
        EXPECT_TRUE(h.remove(start));
        EXPECT_FALSE(h.contains(start));
        EXPECT_TRUE(h.empty());
        EXPECT_FALSE(h.remove(start));
    }
}

TEST(PositionHistory, EqualityIgnoresInsertionOrderButNotCounts) {
    PositionHistory a, b;
    for (uint64_t v : {3, 1, 2}) a.add(v);
    for (uint64_t v : {1, 2, 3}) b.add(v);
    EXPECT_EQ(a, b);
    b.add(2);
    EXPECT_NE(a, b);
    a.add(4);
    EXPECT_NE(a, b);

    PositionHistory copy = b;
    EXPECT_EQ(copy, b);
    copy.remove(2);
    EXPECT_EQ(b.count(2), 2u);  // copies are independent
    EXPECT_EQ(copy.count(2), 1u);

    PositionHistory moved = std::move(copy);
    EXPECT_EQ(moved.count(2), 1u);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    copy.add(9);
    EXPECT_TRUE(copy.contains(9));
}

TEST(PositionHistory, SortedHashesAreDistinctAndAscending) {
    PositionHistory h;
    for (uint64_t v : {0xfc5dd0db6a8c047cULL, 0x023c91d9185be6cbULL, 0ULL, 0x023c91d9185be6cbULL, ~0ULL})
        h.add(v);
    EXPECT_EQ(h.sorted_hashes(),
              (std::vector<uint64_t>{0, 0x023c91d9185be6cb, 0xfc5dd0db6a8c047c, ~0ULL}));
    size_t visits = 0, occurrences = 0;
    h.for_each([&](uint64_t, uint32_t count) {
        ++visits;
        occurrences += count;
    });
    EXPECT_EQ(visits, 4u);
    EXPECT_EQ(occurrences, 5u);
}

// Random adds and removes against a map, over hashes that are random as well as
// clustered small values, across many growths and backward-shift removals.
TEST(PositionHistory, AgreesWithACountingMap) {
    std::mt19937_64 rng(3);
    for (bool small : {false, true}) {
        PositionHistory h;
        std::map<uint64_t, uint32_t> model;
        std::vector<uint64_t> pool;
        for (int i = 0; i < 3000; ++i) pool.push_back(small ? uint64_t(i) : rng());
        for (int step = 0; step < 40000; ++step) {
            const uint64_t v = pool[rng() % (step < 20000 ? pool.size() : 200)];
            if (rng() % 3 != 0) {
                h.add(v);
                ++model[v];
            } else {
                auto it = model.find(v);
                ASSERT_EQ(h.remove(v), it != model.end());
                if (it != model.end() && --it->second == 0) model.erase(it);
            }
        }
        ASSERT_EQ(h.size(), model.size());
        for (uint64_t v : pool) {
            auto it = model.find(v);
            ASSERT_EQ(h.count(v), it == model.end() ? 0u : it->second) << v;
        }
        std::vector<uint64_t> keys;
        for (auto& [k, c] : model) keys.push_back(k);
        EXPECT_EQ(h.sorted_hashes(), keys);

        // Emptying everything leaves a table that answers like a new one.
        for (auto& [k, c] : model)
            for (uint32_t n = 0; n < c; ++n) ASSERT_TRUE(h.remove(k));
        EXPECT_TRUE(h.empty());
        EXPECT_EQ(h, PositionHistory{});
        for (uint64_t v : pool) ASSERT_FALSE(h.contains(v));
    }
}

// A take-back removes the occurrence its move pushed, latest first; occurrences added
// otherwise (the start) stay.
TEST(PositionHistory, PopMoveRemovesWhatTheLatestMovePushed) {
    PositionHistory h;
    h.add(7);
    const PositionHistory start = h;
    for (uint64_t v : {1, 7, 2}) h.push_move(v);
    EXPECT_EQ(h.count(7), 2u);
    EXPECT_NE(h, start);

    ASSERT_TRUE(h.pop_move());
    EXPECT_FALSE(h.contains(2));
    ASSERT_TRUE(h.pop_move());
    EXPECT_EQ(h.count(7), 1u);
    EXPECT_TRUE(h.contains(1));
    ASSERT_TRUE(h.pop_move());
    EXPECT_EQ(h, start);
    EXPECT_FALSE(h.pop_move());
    EXPECT_EQ(h, start);

    // Same counts, but only one of them has a move to take back.
    PositionHistory added, pushed;
    added.add(3);
    pushed.push_move(3);
    EXPECT_NE(added, pushed);
    PositionHistory moved = std::move(pushed);
    EXPECT_TRUE(moved.pop_move());
    EXPECT_FALSE(pushed.pop_move());  // NOLINT(bugprone-use-after-move): moved-from is empty
}
