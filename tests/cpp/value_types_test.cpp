/*
 * Checks the small value types: Position::from_index, player opponents, the display and debug
 * texts of moves, outcomes and setup errors, and stone_positions on bitboards of two sizes.
 */
#include <gtest/gtest.h>

#include "move.h"
#include "outcome.h"
#include "player.h"
#include "position.h"
#include "setup_error.h"

using namespace quovel;

// from_index splits an index by the width into a column (the remainder) and a row (the quotient).
// For example, 63 on width 19 is 3 * 19 + 6, giving column 6, row 3. A zero width throws
// InternalError.
TEST(Position, FromIndex) {
    struct Case {
        unsigned index, width;
        Position expected;
    };
    const Case cases[] = {
        {0, 19, {0, 0}}, {63, 19, {6, 3}}, {64, 19, {7, 3}}, {360, 19, {18, 18}}, {1023, 32, {31, 31}},
    };
    for (const auto& c : cases) EXPECT_EQ(Position::from_index(c.index, c.width), c.expected) << c.index;
    EXPECT_THROW(Position::from_index(3, 0), InternalError);
}

TEST(Player, OpponentAndTexts) {
    EXPECT_EQ(opponent(Player::Black), Player::White);
    EXPECT_EQ(opponent(Player::White), Player::Black);
    // Player(0) acts as White in every call shown: its opponent is Black and both its texts read
    // "White".
    EXPECT_EQ(opponent(Player(0)), Player::Black);
    EXPECT_EQ(to_string(Player::Black), "Black");
    EXPECT_EQ(to_string(Player::White), "White");
    EXPECT_EQ(to_string(Player(0)), "White");
    EXPECT_EQ(debug_string(Player(0)), "White");
}

TEST(Move, Texts) {
    EXPECT_EQ(to_string(Move::pass()), "Pass");
    // A pass prints, and compares equal, the same whatever position it carries.
    EXPECT_EQ(to_string(Move{MoveKind::Pass, {5, 6}}), "Pass");
    EXPECT_EQ(to_string(Move::place(0, 0)), "Place(0, 0)");
    EXPECT_EQ(to_string(Move::place(18, 3)), "Place(18, 3)");
    EXPECT_EQ(to_string(Move::place(200, 7)), "Place(200, 7)");
    EXPECT_EQ((Move{MoveKind::Pass, {5, 6}}), Move::pass());
}

TEST(GameOutcome, Texts) {
    EXPECT_EQ(to_string(GameOutcome::BlackWin), "Black wins");
    EXPECT_EQ(to_string(GameOutcome::WhiteWin), "White wins");
    EXPECT_EQ(to_string(GameOutcome::Draw), "Draw");
    EXPECT_EQ(debug_string(OptionalOutcome::None), "None");
    // debug_string shows a value set with some() as Some(...) around the enumerator name, not
    // around the display text.
    EXPECT_EQ(debug_string(some(GameOutcome::Draw)), "Some(Draw)");
    EXPECT_EQ(debug_string(some(GameOutcome::BlackWin)), "Some(BlackWin)");
    EXPECT_EQ(debug_string(some(GameOutcome::WhiteWin)), "Some(WhiteWin)");
}

TEST(SetupError, Texts) {
    struct Case {
        SetupError error;
        const char* display;
        const char* debug;
    };
    const Case cases[] = {
        {{SetupErrorKind::PositionOutOfBounds, {19, 3}}, "setup position (19, 3) is out of bounds",
         "PositionOutOfBounds(Position { col: 19, row: 3 })"},
        {{SetupErrorKind::PositionRepeated, {0, 0}}, "setup position (0, 0) was listed more than once",
         "PositionRepeated(Position { col: 0, row: 0 })"},
        {{SetupErrorKind::StoneGroupWithoutLiberties, {2, 5}}, "setup stone group containing (2, 5) has no liberties",
         "StoneGroupWithoutLiberties(Position { col: 2, row: 5 })"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_string(c.error), c.display);
        EXPECT_EQ(debug_string(c.error), c.debug);
    }
    // Positions print column first, matching the {col, row} order of the braced cases above.
    EXPECT_EQ(debug_string(Position{3, 4}), "Position { col: 3, row: 4 }");
}

TEST(StonePositions, AscendingWhateverTheOrderOfPlacement) {
    EXPECT_TRUE(stone_positions(Bitboard<6>{}, 19).empty());
    Bitboard<6> bb;
    // Stones come back sorted by index whatever order they were set in, each converted with the
    // given width; for example, 80 on width 9 is column 8, row 8.
    for (unsigned i : {360u, 64u, 0u, 63u}) bb.set(i);
    const std::vector<Position> expected = {{0, 0}, {6, 3}, {7, 3}, {18, 18}};
    EXPECT_EQ(stone_positions(bb, 19), expected);
    EXPECT_EQ(stone_positions(Bitboard<2>::single(80), 9), (std::vector<Position>{{8, 8}}));
}
