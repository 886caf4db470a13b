#include <gtest/gtest.h>

#include <vector>

#include "position_hash.h"
#include "superko.h"

using namespace quovel;

namespace {

constexpr unsigned at(unsigned col, unsigned row) { return row * 4 + col; }

Board<1> board4(std::vector<unsigned> black, std::vector<unsigned> white) {
    auto b = Board<1>::create(4, 4);
    for (unsigned i : black) b.black.set(i);
    for (unsigned i : white) b.white.set(i);
    return b;
}

struct SuperkoTest : ::testing::Test {
    const BoardGeometry<1> geometry = BoardGeometry<1>::create(4, 4);
    const Board<1> empty = board4({}, {});
};

}  // namespace

// Black (3,3), White (0,1), Black passes, White (1,0); the board is then edited to
// White's (1,0) gone and Black at (0,0), and Black passes. White retaking at (1,0)
// would recreate the stones after White's first (1,0) with Black to move.
TEST_F(SuperkoTest, CaptureRecreatingAReachedPositionIsARepetition) {
    const Board<1> reached = board4({at(3, 3)}, {at(0, 1), at(1, 0)});
    const Board<1> edited = board4({at(3, 3), at(0, 0)}, {at(0, 1)});
    PositionHistory history;
    history.add(compute_position_hash(empty, Player::Black));
    history.add(compute_position_hash(board4({at(3, 3)}, {}), Player::White));
    history.add(compute_position_hash(board4({at(3, 3)}, {at(0, 1)}), Player::Black));
    history.add(compute_position_hash(board4({at(3, 3)}, {at(0, 1)}), Player::White));
    history.add(compute_position_hash(reached, Player::Black));
    history.add(compute_position_hash(edited, Player::White));

    EXPECT_EQ(board_after_placement(edited, geometry, at(1, 0), Player::White), reached);
    EXPECT_TRUE(would_repeat_position(edited, geometry, at(1, 0), Player::White, &history));
    EXPECT_FALSE(would_repeat_position(edited, geometry, at(1, 0), Player::White, nullptr));

    // Taking back the move that reached it (its only occurrence) forgets it.
    history.remove(compute_position_hash(reached, Player::Black));
    EXPECT_FALSE(would_repeat_position(edited, geometry, at(1, 0), Player::White, &history));
}

// The same stones stored with White to move do not make the capture a repetition.
TEST_F(SuperkoTest, SameStonesOtherSideToMoveIsNoRepetition) {
    const Board<1> stones = board4({at(3, 3)}, {at(0, 1), at(1, 0)});
    const Board<1> edited = board4({at(3, 3), at(0, 0)}, {at(0, 1)});
    PositionHistory history;
    history.add(compute_position_hash(empty, Player::Black));
    history.add(compute_position_hash(stones, Player::White));
    EXPECT_FALSE(would_repeat_position(edited, geometry, at(1, 0), Player::White, &history));
}

TEST_F(SuperkoTest, EmptyHistoryNeverRepeats) {
    const Board<1> edited = board4({at(3, 3), at(0, 0)}, {at(0, 1)});
    PositionHistory history;
    EXPECT_FALSE(would_repeat_position(edited, geometry, at(1, 0), Player::White, &history));
    history.add(compute_position_hash(board4({at(3, 3)}, {at(0, 1), at(1, 0)}), Player::Black));
    history.remove(compute_position_hash(board4({at(3, 3)}, {at(0, 1), at(1, 0)}), Player::Black));
    EXPECT_FALSE(would_repeat_position(edited, geometry, at(1, 0), Player::White, &history));
}

// White at (1,0) takes the two black stones at (0,0) and (2,0) at once; the black stone
// at (1,1), which keeps its liberty at (1,2), and White's own stones stay.
TEST_F(SuperkoTest, RemovesEveryGroupWithoutLibertyAndOnlyThose) {
    const Board<1> before = board4({at(0, 0), at(2, 0), at(1, 1)}, {at(0, 1), at(2, 1), at(3, 0)});
    const Board<1> expected = board4({at(1, 1)}, {at(0, 1), at(2, 1), at(3, 0), at(1, 0)});
    EXPECT_EQ(board_after_placement(before, geometry, at(1, 0), Player::White), expected);

    PositionHistory history;
    history.add(compute_position_hash(expected, Player::Black));
    EXPECT_TRUE(would_repeat_position(before, geometry, at(1, 0), Player::White, &history));

    // One capture short, or the wrong side to move, is a different position.
    PositionHistory near_misses;
    near_misses.add(compute_position_hash(board4({at(0, 0), at(1, 1)}, {at(0, 1), at(2, 1), at(3, 0), at(1, 0)}),
                                          Player::Black));
    near_misses.add(compute_position_hash(expected, Player::White));
    EXPECT_FALSE(would_repeat_position(before, geometry, at(1, 0), Player::White, &near_misses));
}

// Black takes a two-stone White group.
TEST_F(SuperkoTest, BlackCapturesAGroup) {
    const Board<1> before = board4({at(2, 0), at(0, 1)}, {at(0, 0), at(1, 0)});
    EXPECT_EQ(board_after_placement(before, geometry, at(1, 1), Player::Black),
              board4({at(2, 0), at(0, 1), at(1, 1)}, {}));
}

// White fills the board's last empty point: its own stones have no liberty until the
// black stone at (1,0) goes, and they are never removed.
TEST_F(SuperkoTest, PlacerStonesStayWhenTheyHadNoLiberty) {
    Board<1> before = board4({at(1, 0)}, {});
    for (unsigned i = 0; i < 16; ++i)
        if (i != at(0, 0) && i != at(1, 0)) before.white.set(i);
    Board<1> expected = before;
    expected.black.clear(at(1, 0));
    expected.white.set(at(0, 0));
    EXPECT_EQ(board_after_placement(before, geometry, at(0, 0), Player::White), expected);
}

// A capture in the last word of a 19x19 board.
TEST(Superko, CaptureAcrossWords) {
    const auto geometry = BoardGeometry<6>::create(19, 19);
    auto idx = [](unsigned col, unsigned row) { return row * 19 + col; };
    auto before = Board<6>::create(19, 19);
    before.white.set(idx(18, 18));
    before.black.set(idx(17, 18));
    auto expected = before;
    expected.white.clear(idx(18, 18));
    expected.black.set(idx(18, 17));
    EXPECT_EQ(board_after_placement(before, geometry, idx(18, 17), Player::Black), expected);
    PositionHistory history;
    history.add(compute_position_hash(expected, Player::White));
    EXPECT_TRUE(would_repeat_position(before, geometry, idx(18, 17), Player::Black, &history));
}
