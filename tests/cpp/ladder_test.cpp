// Ladder reading on hand-made positions. Every case is also read the plain way (a full
// copy of the game per move), which must give the same answer.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "diagram.h"
#include "encode/ladder.h"
#include "plain_ladder.h"
#include "superko.h"

using namespace quovel;
using namespace quovel::test_support;

namespace {

using G = Game<1>;  // every position here fits one word
using Tweak = std::function<void(G&)>;

// Builds a one-word game of the diagram's size with superko on, then overwrites only its board and
// side to move; every other field keeps what with_options set.
G game_of(const Diagram& diagram, Player to_move) {
    const auto board = board_from_diagram<1>(diagram);
    G game = G::with_options(board.width, board.height, 7.5f, 0, 1000, true);
    game.board = board;
    game.turn = to_move;
    return game;
}

GroupInfo<1> group_at(const G& game, Position p) {
    const unsigned i = p.index(game.board.width);
    // An empty point reads as white here; it then matches no group, so the failure below fires and
    // an empty GroupInfo comes back.
    const Player color = game.board.black.get(i) ? Player::Black : Player::White;
    for (const auto& g : collect_groups(game.board, game.geometry, color))
        if (g.stones.get(i)) return g;
    ADD_FAILURE() << "no stone at " << debug_string(p);
    return {};
}

// The position the side to move leaves by placing at p, remembered as reached before.
void plant_repetition_of(G& game, Position p) {
    // After the placement the opponent is to move, so the hash pairs the new board with
    // opponent(turn).
    const auto after = board_after_placement(game.board, game.geometry, p.index(game.board.width), game.turn);
    game.position_history->add(compute_position_hash(after, opponent(game.turn)));
}

// Diagrams made here keep their rows for the whole test run.
Diagram keep(std::vector<std::string> rows) {
    // A deque never moves its elements on push_back, so the rows of earlier diagrams stay in place
    // for the Diagrams built over them.
    static std::deque<std::vector<std::string>> kept;
    kept.push_back(std::move(rows));
    return Diagram(kept.back().begin(), kept.back().end());
}

Diagram with(const Diagram& diagram, std::vector<std::pair<Position, char>> points) {
    std::vector<std::string> rows(diagram.begin(), diagram.end());
    // Diagram rows run from the top, so row 0 is the last string: on a 7-row diagram, point (1,2)
    // lands in rows[4][1].
    for (auto [p, c] : points) rows[rows.size() - 1 - p.row][p.col] = c;
    return keep(std::move(rows));
}

// Black stones at (1,2), (2,1), (3,1), (2,3) around white (2,2), (3,2), Black to move: a
// ladder towards the upper right, started at (4,2). On 7x7 the capture is Black's 7th
// move, on 8x7 the 8th, on 8x8 the 9th.
Diagram classic_ladder(unsigned width, unsigned height) {
    const Diagram empty = keep(std::vector<std::string>(height, std::string(width, '.')));
    return with(empty, {{{1, 2}, 'B'}, {{2, 1}, 'B'}, {{3, 1}, 'B'}, {{2, 3}, 'B'}, {{2, 2}, 'W'}, {{3, 2}, 'W'}});
}

// White's corner stone (0,0) has Black at (0,1) above it, leaving one liberty at (1,0); in the
// edge diagram white (2,0) has Black above and two liberties, (1,0) and (3,0).
const Diagram white_in_atari = {".......", ".......", ".......", ".......", ".......", "B......", "W......"};
const Diagram white_on_the_edge = {".......", ".......", ".......", ".......", ".......", "..B....", "..W...."};

struct AttackCase {
    const char* name;
    Diagram board;
    Position target, attack;
    // depth is the reading budget handed to both readers; target picks the group through one of
    // its stones.
    size_t depth;
    bool expected;
    // Applied to the game after it is built and before the target group is collected.
    Tweak tweak = nullptr;
    // Clears the target's liberties before the call, which must not change the answer.
    bool stale_liberties = false;
    bool pass = false;  // the attacking move is a pass, not a placement at `attack`
};

struct DefenceCase {
    const char* name;
    Diagram board;
    Position target;
    size_t depth;
    bool expected;
    // The count reader.placements() must report after its escapes call.
    size_t placements;  // played by the fast reading
    Tweak tweak = nullptr;
    Player to_move = Player::White;
};

}  // namespace

TEST(Ladder, AttackerStep) {
    const Diagram classic_7x7 = classic_ladder(7, 7), classic_8x7 = classic_ladder(8, 7),
                  classic_8x8 = classic_ladder(8, 8);
    // The names fit a budget that counts placements of both sides: the attacker's 8th move is the
    // line's 15th, so 14 falls short, and a 9th would be the 17th, past 16.
    const AttackCase cases[] = {
        {"budget 0 refuses even a capture", white_in_atari, {0, 0}, {1, 0}, 0, false},
        {"budget 1 takes a capture", white_in_atari, {0, 0}, {1, 0}, 1, true},
        {"capture at the full budget", white_in_atari, {0, 0}, {1, 0}, 16, true},
        {"stale liberties make no difference", white_in_atari, {0, 0}, {1, 0}, 16, true, nullptr, true},
        {"target of the side to move", white_in_atari, {0, 0}, {1, 0}, 16, false,
         [](G& g) { g.turn = Player::White; }},
        {"occupied point", white_in_atari, {0, 0}, {0, 1}, 16, false},
        {"ko point", white_in_atari, {0, 0}, {1, 0}, 16, false, [](G& g) { g.ko_point = Position{1, 0}; }},
        {"game over", white_in_atari, {0, 0}, {1, 0}, 16, false,
         [](G& g) {
             // A finished game with an outcome set gets no capture, even though (1,0) takes the
             // last liberty.
             g.is_over = true;
             g.outcome = OptionalOutcome::WhiteWin;
         }},
        {"superko refuses the capture", white_in_atari, {0, 0}, {1, 0}, 16, false,
         [](G& g) { plant_repetition_of(g, {1, 0}); }},
        {"superko off: the same history does not count", white_in_atari, {0, 0}, {1, 0}, 16, true,
         [](G& g) {
             // The planted hash is the position after (1,0), so with superko on the capture would
             // repeat it.
             plant_repetition_of(g, {1, 0});
             // Turning superko off after planting shows that the history alone refuses nothing.
             g.superko = false;
         }},
        {"suicide", {".......", ".......", ".......", ".......", ".......", ".W.....", "W.W...."}, {0, 0}, {1, 0}, 16,
         false},
        {"three liberties after the move", {".......", ".......", "...B...", "...W...", ".......", ".......", "......."},
         {3, 3}, {0, 0}, 16, false},
        {"atari at budget 1 is no capture", white_on_the_edge, {2, 0}, {1, 0}, 1, false},
        {"atari at budget 2: the defender gets one move", white_on_the_edge, {2, 0}, {1, 0}, 2, false},
        {"move limit ends the game on the copy", white_on_the_edge, {2, 0}, {1, 0}, 2, true,
         [](G& g) { g.max_moves = 1; }},
        {"move limit one move later", white_on_the_edge, {2, 0}, {1, 0}, 2, false, [](G& g) { g.max_moves = 2; }},
        {"a pass gives the defender a move", white_in_atari, {0, 0}, {0, 0}, 2, false, nullptr, false, true},
        {"a second pass ends the game: no defence", white_in_atari, {0, 0}, {0, 0}, 2, true,
         [](G& g) { g.consecutive_passes = 1; }, false, true},
        {"classic ladder caught at the attacker's 7th", classic_7x7, {2, 2}, {4, 2}, 16, true},
        {"classic ladder caught at the attacker's 8th", classic_8x7, {2, 2}, {4, 2}, 16, true},
        {"the 8th needs budget 15", classic_8x7, {2, 2}, {4, 2}, 14, false},
        {"classic ladder needing a 9th attacker move escapes", classic_8x8, {2, 2}, {4, 2}, 16, false},
        {"ladder breaker", with(classic_7x7, {{{5, 5}, 'W'}}), {2, 2}, {4, 2}, 16, false},
        {"an attacker in atari is captured by the defence",
         with(classic_8x7, {{{1, 3}, 'W'}, {{2, 4}, 'W'}}), {2, 2}, {4, 2}, 16, false},
    };
    // Every case starts with Black to move; the fast reading must give the expected answer and
    // leave the game equal to the copy taken before, and the plain reading must agree.
    for (const AttackCase& c : cases) {
        G game = game_of(c.board, Player::Black);
        if (c.tweak) c.tweak(game);
        GroupInfo<1> target = group_at(game, c.target);
        if (c.stale_liberties) target.liberties = {};
        const Move move = c.pass ? Move::pass() : Move::place(c.attack);
        const G before = game;
        EXPECT_EQ(is_ladder_capture(game, target, move, c.depth), c.expected) << c.name;
        EXPECT_EQ(game, before) << c.name;
        EXPECT_EQ(plain_is_ladder_capture(game, target, move, c.depth), c.expected) << c.name << " (plain)";
    }
}

TEST(Ladder, DefenderStep) {
    // White (0,0)-(0,1) has one liberty, (1,1), which is also the last liberty of the black
    // stone (1,0). Taking it leaves one liberty, where Black takes everything back.
    const Diagram liberty_and_capture = {".......", ".......", ".......", ".......", "BB.....", "W.B....", "WBW...."};
    // After Black's (4,2) in the 8x7 ladder, (3,3) both extends and takes black (2,3).
    const Diagram weak_attacker = {"........", "........", "..W.....", ".WB.....", ".BWWB...", "..BB....", "........"};
    // White (3,3) has one liberty, (3,2); playing there joins white (3,1), and the joined group
    // has liberties (3,0), (2,1) and (4,1).
    const Diagram joins = {".......", ".......", "...B...", "..BWB..", "..B.B..", "...W...", "......."};
    // A count of 0 means the budget, the turn, the liberty count or legality stops the reading
    // before any move; cases with 2 also play the attacker's answer to the defence.
    const DefenceCase cases[] = {
        {"budget 0 escapes, even out of turn", white_in_atari, {0, 0}, 0, true, 0, nullptr, Player::Black},
        {"not the defender's move", white_in_atari, {0, 0}, 1, false, 0, nullptr, Player::Black},
        {"three liberties: no move tried", {".......", ".......", ".......", "...W...", ".......", ".......", "......."},
         {3, 3}, 5, true, 0},
        {"the only liberty is suicide", {".......", ".......", ".......", ".......", ".......", "BB.....", "W.B...."},
         {0, 0}, 5, false, 0},
        {"capturing an attacker frees the group", weak_attacker, {2, 2}, 15, true, 1},
        {"the capture on the ko point is not tried", weak_attacker, {2, 2}, 15, false, 0,
         [](G& g) { g.ko_point = Position{3, 3}; }},
        {"superko refuses the capture", weak_attacker, {2, 2}, 15, false, 0,
         [](G& g) { plant_repetition_of(g, {3, 3}); }},
        {"finished game: nothing is legal", weak_attacker, {2, 2}, 15, false, 0,
         [](G& g) {
             g.is_over = true;
             g.outcome = OptionalOutcome::BlackWin;
         }},
        {"budget 1: any legal defence escapes", liberty_and_capture, {0, 0}, 1, true, 1},
        {"a liberty that also captures is tried once", liberty_and_capture, {0, 0}, 2, false, 2},
        {"refuted at a larger budget too", liberty_and_capture, {0, 0}, 7, false, 2},
        {"joined to another group: its liberties count", joins, {3, 3}, 2, true, 1},
        {"without the stone to join", with(joins, {{{3, 1}, '.'}}), {3, 3}, 2, false, 2},
    };
    for (const DefenceCase& c : cases) {
        G game = game_of(c.board, c.to_move);
        if (c.tweak) c.tweak(game);
        const GroupInfo<1> target = group_at(game, c.target);
        const G before = game;
        // One reader serves the escapes call, so placements() reports the moves of that call
        // alone.
        const LadderReader<1> reader(game);
        EXPECT_EQ(reader.escapes(game.geometry, target, c.depth), c.expected) << c.name;
        EXPECT_EQ(reader.placements(), c.placements) << c.name;
        // The free function must match the reader, and neither may change the game.
        EXPECT_EQ(defender_can_escape(game, game.geometry, target, c.depth), c.expected) << c.name;
        EXPECT_EQ(game, before) << c.name;
        EXPECT_EQ(plain_defender_can_escape(game, game.geometry, target, c.depth), c.expected) << c.name << " (plain)";
    }
}

TEST(Ladder, SurvivingTargetGroup) {
    // Index is row times 4 plus column, counting from the bottom row: the last string gives 0 to 3
    // (black 0, white 2 and 3), and white stands at 4, 5 and 8, black at 7.
    const auto board = board_from_diagram<1>({"....", "W...", "WW.B", "B.WW"});
    const auto geometry = BoardGeometry<1>::create(4, 4);
    auto points = [](std::initializer_list<unsigned> list) {
        Bitboard<1> b;
        for (unsigned i : list) b.set(i);
        return b;
    };
    // No stone of the target left in its colour.
    EXPECT_EQ(surviving_target_group(board, geometry, GroupInfo<1>{points({1, 6}), {}, Player::White}), std::nullopt);
    // Point 0 holds a black stone, which is no stone of a white target.
    EXPECT_EQ(surviving_target_group(board, geometry, GroupInfo<1>{points({0}), {}, Player::White}), std::nullopt);
    // A stone joined to others comes back as the whole group, with fresh liberties.
    EXPECT_EQ(surviving_target_group(board, geometry, GroupInfo<1>{points({8}), {}, Player::White}),
              (GroupInfo<1>{points({4, 5, 8}), points({1, 6, 9, 12}), Player::White}));
    // Gone stones are ignored; the group of the lowest one left is returned.
    EXPECT_EQ(surviving_target_group(board, geometry, GroupInfo<1>{points({1, 3, 9, 10}), {}, Player::White}),
              (GroupInfo<1>{points({2, 3}), points({1, 6}), Player::White}));
    // Both points hold black; 0 is the lowest, and it comes back alone with liberty 1, as its
    // other neighbour 4 is white and black 7 is a separate group.
    EXPECT_EQ(surviving_target_group(board, geometry, GroupInfo<1>{points({0, 7}), {}, Player::Black}),
              (GroupInfo<1>{points({0}), points({1}), Player::Black}));
}
