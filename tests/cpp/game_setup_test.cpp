// Games built from a set-up position: the order in which faults are reported, the
// state of an accepted set-up, and the superko-free copy of a game's position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "all_word_counts.h"
#include "game.h"

using namespace quovel;

namespace {

using Points = std::vector<Position>;

// Turns a setup result into the text compared below: the error's debug string, or "accepted" for a
// game.
std::string describe(const std::variant<Game<1>, SetupError>& result) {
    if (const auto* error = std::get_if<SetupError>(&result)) return debug_string(*error);
    return "accepted";
}

// A 4x4 set-up with Black to move and superko on.
std::variant<Game<1>, SetupError> setup4(const Points& black, const Points& white) {
    // The first six arguments match those of with_options, followed by the black list, the white
    // list and the side to move.
    return Game<1>::from_setup(4, 4, 7.5f, 0, 48, true, black, white, Player::Black);
}

// Every point of a 4x4 board in row-major order except those listed; used to fill the board almost
// completely.
Points all_points_but(std::vector<Position> except) {
    Points out;
    for (uint8_t row = 0; row < 4; ++row)
        for (uint8_t col = 0; col < 4; ++col)
            if (std::find(except.begin(), except.end(), Position{col, row}) == except.end())
                out.push_back({col, row});
    return out;
}

}  // namespace

// The cases show the order of checks. Bounds and repeats are checked point by point through the
// black list and then the white list. Only after that come groups without liberties, black groups
// before white ones, and each group is named by its lowest point.
TEST(GameSetup, FirstFaultInCheckOrder) {
    const struct {
        const char* name;
        Points black, white;
        // Either "accepted" or the error's debug text as describe() returns it.
        const char* expected;
    } cases[] = {
        {"both lists empty", {}, {}, "accepted"},
        {"stones with liberties", {{0, 0}, {1, 0}}, {{0, 1}}, "accepted"},
        {"column equal to the width", {{4, 0}}, {}, "PositionOutOfBounds(Position { col: 4, row: 0 })"},
        {"row equal to the height", {{1, 1}}, {{0, 4}}, "PositionOutOfBounds(Position { col: 0, row: 4 })"},
        {"far off the board", {{255, 255}}, {}, "PositionOutOfBounds(Position { col: 255, row: 255 })"},
        {"a black point twice", {{2, 1}, {2, 1}}, {}, "PositionRepeated(Position { col: 2, row: 1 })"},
        {"a white point already black", {{2, 1}}, {{3, 3}, {2, 1}}, "PositionRepeated(Position { col: 2, row: 1 })"},
        {"a white point twice", {}, {{0, 3}, {0, 3}}, "PositionRepeated(Position { col: 0, row: 3 })"},
        {"the first fault in list order wins",
         {{1, 1}, {1, 1}, {9, 0}},
         {},
         "PositionRepeated(Position { col: 1, row: 1 })"},
        {"an off-board white point before a black group without liberties",
         {{0, 0}},
         {{1, 0}, {0, 1}, {7, 7}},
         "PositionOutOfBounds(Position { col: 7, row: 7 })"},
        {"a repeated white point before a black group without liberties",
         {{0, 0}},
         {{1, 0}, {0, 1}, {1, 0}},
         "PositionRepeated(Position { col: 1, row: 0 })"},
        {"a surrounded black corner stone",
         {{0, 0}},
         {{1, 0}, {0, 1}},
         "StoneGroupWithoutLiberties(Position { col: 0, row: 0 })"},
        {"the group is named by its lowest point",
         {{3, 3}, {3, 2}},
         {{2, 3}, {2, 2}, {3, 1}},
         "StoneGroupWithoutLiberties(Position { col: 3, row: 2 })"},
        {"of two black groups the one with the lower lowest point",
         {{3, 3}, {0, 0}},
         {{2, 3}, {3, 2}, {1, 0}, {0, 1}},
         "StoneGroupWithoutLiberties(Position { col: 0, row: 0 })"},
        {"black before white even when the white group lies lower",
         {{3, 3}, {1, 0}, {0, 1}},
         {{0, 0}, {2, 3}, {3, 2}},
         "StoneGroupWithoutLiberties(Position { col: 3, row: 3 })"},
        {"a white group without liberties",
         {{1, 0}, {0, 1}},
         {{0, 0}},
         "StoneGroupWithoutLiberties(Position { col: 0, row: 0 })"},
        {"a board full of black", all_points_but({}), {}, "StoneGroupWithoutLiberties(Position { col: 0, row: 0 })"},
        {"one empty point keeps a full board alive", all_points_but({{2, 2}}), {}, "accepted"},
    };
    // Each case's name is printed on failure, so a mismatch shows which fault order broke.
    for (const auto& c : cases) EXPECT_EQ(describe(setup4(c.black, c.white)), c.expected) << c.name;
}

TEST(GameSetup, AcceptedSetUpStartsAFreshGame) {
    // Covers all four combinations of superko and side to move.
    for (const bool superko : {true, false})
        for (const Player turn : {Player::Black, Player::White}) {
            const Points black{{1, 1}, {2, 1}}, white{{3, 3}};
            // 9x8 is 72 points, which needs (72 + 63) / 64 = 2 words, hence Game<2>. std::get
            // throws if the setup returned an error.
            const auto g = std::get<Game<2>>(Game<2>::from_setup(9, 8, -2.5f, 5, 77, superko, black, white, turn));
            auto expected = Game<2>::with_options(9, 8, -2.5f, 5, 77, superko);
            for (const Position p : black) expected.board.black.set(p.index(9));
            for (const Position p : white) expected.board.white.set(p.index(9));
            expected.turn = turn;
            // With superko on, the expected history holds only the set-up position hashed with the
            // side to move.
            if (superko) {
                expected.position_history.emplace();
                expected.position_history->add(compute_position_hash(expected.board, turn));
            }
            // The set-up game must equal a fresh game with the stones written in directly and the
            // turn set by hand.
            EXPECT_EQ(g, expected) << superko << " " << to_string(turn);
        }
}

TEST(GameSetup, EmptySetUpHoldsOnlyTheEmptyBoardWithItsSideToMove) {
    const auto g = std::get<Game<1>>(Game<1>::from_setup(4, 4, 7.5f, 0, 48, true, {}, {}, Player::White));
    const Board<1> empty = Board<1>::create(4, 4);
    ASSERT_TRUE(g.position_history.has_value());
    // There is exactly one entry, and its hash depends on the side to move: the same empty board
    // with Black to move is absent.
    EXPECT_EQ(g.position_history->size(), 1u);
    EXPECT_TRUE(g.position_history->contains(compute_position_hash(empty, Player::White)));
    EXPECT_FALSE(g.position_history->contains(compute_position_hash(empty, Player::Black)));
}

TEST(CloneWithSuperko, CopiesThePositionWithoutItsPast) {
    for_each_word_count([](auto words) {
        constexpr unsigned NW = decltype(words)::value;
        const auto [width, height] = size_for_words(NW);
        auto g = Game<NW>::with_options(uint8_t(width), uint8_t(height), 6.5f, 2, 500, true);
        // Four moves, a pass among them, give the source game a history that the copy must not
        // carry over.
        for (const Move m : {Move::place(1, 1), Move::place(2, 2), Move::pass(), Move::place(0, 3)})
            ASSERT_TRUE(g.make_move(m));
        for (const bool superko : {false, true}) {
            // The copy keeps the board and the turn but starts with no moves. With superko on, its
            // history is rebuilt from the current position alone.
            const auto copy = clone_with_superko(g, superko);
            auto expected = Game<NW>::with_options(uint8_t(width), uint8_t(height), 6.5f, 2, 500, superko);
            expected.board = g.board;
            expected.turn = g.turn;
            if (superko) {
                expected.position_history.emplace();
                expected.position_history->add(compute_position_hash(g.board, g.turn));
            }
            EXPECT_EQ(copy, expected) << NW << " " << superko;
        }
    });
}

TEST(CloneWithSuperko, GroupWithoutLibertiesIsAnInternalError) {
    auto g = Game<1>::with_options(4, 4, 7.5f, 0, 48, true);
    // The black stone in the corner at (3,3) has white on both of its neighbours, so it has no
    // liberty. clone_with_superko throws even when superko is off.
    g.board.black.set(Position{3, 3}.index(4));
    g.board.white.set(Position{2, 3}.index(4));
    g.board.white.set(Position{3, 2}.index(4));
    std::string message = "no error";
    try {
        (void)clone_with_superko(g, false);
    } catch (const InternalError& e) {
        message = e.what();
    }
    // The message is a fixed prefix followed by the setup error's debug text.
    EXPECT_EQ(message, "clone_with_superko: setup position must be valid: "
                       "StoneGroupWithoutLiberties(Position { col: 3, row: 3 })");
}
