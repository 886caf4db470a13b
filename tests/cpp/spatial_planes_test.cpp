// The spatial planes against their plain definitions, on random games with take-backs
// and edited stones, and on positions built to ban a point by superko.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dispatch.h"
#include "encode/spatial_planes.h"
#include "naive_board.h"
#include "plain_ladder.h"

using namespace quovel;
using namespace quovel::test_support;

namespace {

// The points of one plane, as the set of point indices holding 1.0.
std::set<unsigned> plane_points(const PlaneBuffer& buffer, unsigned plane) {
    std::set<unsigned> out;
    for (unsigned i = 0; i < buffer.area(); ++i) {
        const float v = buffer.at(size_t(plane) * buffer.area() + i);
        EXPECT_TRUE(v == 0.0f || v == 1.0f);
        if (v == 1.0f) out.insert(i);
    }
    return out;
}

// The stones of the player not to move caught in a ladder, and the liberties that catch
// them, read with a full copy of the game per move.
template <unsigned NW>
void plain_ladders(const Game<NW>& game, std::set<unsigned>& stones, std::set<unsigned>* captures) {
    const NaiveBoard naive = naive_of(game.board);
    const Player target = opponent(game.turn);
    for (const auto& group : naive.components(is_black(target) ? 1 : -1)) {
        const auto liberties = naive.liberties(group);
        if (liberties.size() != 1 && liberties.size() != 2) continue;
        GroupInfo<NW> info{{}, {}, target};
        for (const unsigned s : group) info.stones.set(s);
        for (const unsigned l : liberties) info.liberties.set(l);
        bool caught = false;
        for (const unsigned l : liberties) {
            const Move move = Move::place(Position::from_index(l, game.board.width));
            if (!plain_is_ladder_capture(game, info, move, LADDER_SEARCH_DEPTH)) continue;
            caught = true;
            if (captures) captures->insert(l);
        }
        if (caught) stones.insert(group.begin(), group.end());
    }
}

// Every plane written from its definition, point by point. Plane 6 asks the game and a
// superko-free game holding the same stones and side to move about every empty point.
template <unsigned NW>
std::vector<std::set<unsigned>> expected_planes(const Game<NW>& game, bool with_ladders) {
    std::vector<std::set<unsigned>> planes(SPATIAL_INPUT_PLANES);
    const NaiveBoard naive = naive_of(game.board);
    const unsigned area = game.geometry.area, width = game.board.width;
    const int me = is_black(game.turn) ? 1 : -1;
    for (unsigned i = 0; i < area; ++i) planes[PLANE_ON_BOARD].insert(i);
    for (const int colour : {1, -1})
        for (const auto& group : naive.components(colour)) {
            const size_t liberties = naive.liberties(group).size();
            const unsigned by_liberties = liberties == 1   ? PLANE_ONE_LIBERTY
                                          : liberties == 2 ? PLANE_TWO_LIBERTIES
                                                           : PLANE_THREE_PLUS_LIBERTIES;
            for (const unsigned s : group) {
                planes[colour == me ? PLANE_OWN_STONES : PLANE_OPPONENT_STONES].insert(s);
                planes[by_liberties].insert(s);
            }
        }
    if (game.ko_point) planes[PLANE_KO_BANNED].insert(game.ko_point->index(width));
    if (game.superko) {
        auto free = Game<NW>::with_options(game.board.width, game.board.height, game.komi, 0, 1000, false);
        free.board = game.board;
        free.turn = game.turn;
        for (unsigned i = 0; i < area; ++i) {
            const Move m = Move::place(Position::from_index(i, width));
            if (naive.at(i) != 0 || (game.ko_point && *game.ko_point == m.position)) continue;
            if (!game.is_legal_move(m) && free.is_legal_move(m)) planes[PLANE_KO_BANNED].insert(i);
        }
    }
    for (size_t k = 0; k < RECENT_MOVES && k < game.history.size(); ++k) {
        const Move m = game.history[game.history.size() - 1 - k].move;
        if (!m.is_pass()) planes[PLANE_RECENT_MOVE_1 + k].insert(m.position.index(width));
    }
    // Ladders read the plain way, now and with one and two moves taken back on a copy.
    Game<NW> earlier = game;
    for (size_t t = 0; with_ladders && t <= std::min<size_t>(game.history.size(), 2); ++t) {
        if (t > 0) earlier.unmake_move();
        plain_ladders(earlier, planes[PLANE_LADDERED_STONES_0 + t],
                      t == 0 ? &planes[PLANE_LADDER_CAPTURE_MOVES] : nullptr);
    }
    planes[PLANE_OWN_PASS_ALIVE] = points_of(pass_alive_area(game.board, game.geometry, game.turn));
    planes[PLANE_OPPONENT_PASS_ALIVE] = points_of(pass_alive_area(game.board, game.geometry, opponent(game.turn)));
    return planes;
}

template <unsigned NW>
bool has_group_without_liberties(const Board<NW>& board) {
    const NaiveBoard naive = naive_of(board);
    for (const int colour : {1, -1})
        for (const auto& group : naive.components(colour))
            if (naive.liberties(group).empty()) return true;
    return false;
}

// Encodes the game and compares every plane; the game must come back as it was.
template <unsigned NW>
void check_planes(Game<NW>& game, const std::string& where, bool with_ladders = true) {
    const Game<NW> before = game;
    if (game.superko && has_group_without_liberties(game.board)) {
        EXPECT_THROW((void)encode_spatial_planes(game), InternalError) << where;
    } else {
        const PlaneBuffer buffer = encode_spatial_planes(game);
        ASSERT_EQ(buffer.size(), size_t(SPATIAL_INPUT_PLANES) * game.geometry.area);
        const auto expected = expected_planes(before, with_ladders);
        for (unsigned p = 0; p < SPATIAL_INPUT_PLANES; ++p)
            if (with_ladders || p < PLANE_LADDERED_STONES_0 || p > PLANE_LADDER_CAPTURE_MOVES) {
                ASSERT_EQ(plane_points(buffer, p), expected[p]) << where << " plane " << p;
            }
    }
    EXPECT_EQ(game.history, before.history) << where;
    EXPECT_EQ(game.board, before.board) << where;
    EXPECT_EQ(game.turn, before.turn) << where;
    EXPECT_EQ(game.ko_point, before.ko_point) << where;
}

struct Config {
    uint8_t width, height;
    bool superko;
    int games;
};

// Random play with now and then a take-back of one to three moves or an edited point;
// the planes are checked along the way and in the finished game.
template <unsigned NW>
void check_random_games(const Config& c, std::mt19937_64& rng) {
    const unsigned area = unsigned(c.width) * c.height;
    for (int n = 0; n < c.games; ++n) {
        auto game = Game<NW>::with_options(c.width, c.height, 7.5f, uint16_t(area / 3), uint16_t(2 * area), c.superko);
        for (unsigned step = 0; !game.is_over && step < std::min(4 * area, 400u); ++step) {
            const unsigned roll = unsigned(rng() % 100);
            if (roll < 6) {
                for (unsigned k = rng() % 3 + 1; k > 0 && game.unmake_move(); --k) {}
            } else if (roll < 10) {
                const unsigned i = unsigned(rng() % area);
                game.board.black.clear(i);
                game.board.white.clear(i);
                const unsigned colour = unsigned(rng() % 3);
                if (colour == 1) game.board.black.set(i);
                if (colour == 2) game.board.white.set(i);
            } else {
                const auto moves = game.legal_moves();
                if (moves.empty()) break;
                ASSERT_TRUE(game.make_move(moves[rng() % moves.size()]));
            }
            // Large boards are checked every few steps, and always once they are finished.
            // The plain ladder reading copies the whole game per move: it is done on the
            // small boards only, and now and then beyond the smallest.
            if (step % (area / 64 + 1) == 0 || game.is_over)
                check_planes(game,
                             std::to_string(c.width) + "x" + std::to_string(c.height) + " game " +
                                 std::to_string(n) + " step " + std::to_string(step),
                             area <= 35 || (area <= 81 && step % 5 == 0));
        }
    }
}

}  // namespace

TEST(SpatialPlanes, RandomGamesMatchTheDefinitions) {
    std::mt19937_64 rng(77);
    const Config configs[] = {
        {4, 4, true, 30}, {4, 4, false, 30}, {5, 7, true, 10},  {7, 5, false, 10}, {8, 8, true, 4},
        {9, 9, true, 3},  {9, 9, false, 3},  {19, 19, true, 1}, {13, 6, false, 2}, {32, 32, true, 1},
    };
    for (const auto& c : configs)
        with_word_count(game_word_count(c.width, c.height),
                        [&](auto nw) { check_random_games<decltype(nw)::value>(c, rng); });
}

// Positions reached by play, then edited so that a capture at (1, 0) recreates the board
// after Black's last move with White to move again; the same board with Black to move
// was never reached.
TEST(SpatialPlanes, CaptureThatRepeatsIsMarkedOnlyWithSuperko) {
    const struct {
        const char* name;
        std::vector<Move> moves;
        std::vector<Position> cleared, white;
    } cases[] = {
        {"one stone taken",
         {Move::place(0, 1), Move::place(8, 8), Move::place(1, 0), Move::place(7, 7)},
         {{1, 0}, {7, 7}},
         {{0, 0}}},
        {"two groups taken at once",
         {Move::place(0, 1), Move::place(8, 8), Move::place(3, 0), Move::place(8, 7), Move::place(2, 1),
          Move::place(8, 6), Move::place(1, 0), Move::place(7, 7)},
         {{1, 0}, {7, 7}},
         {{0, 0}, {2, 0}}},
    };
    for (const auto& c : cases)
        for (const bool superko : {true, false}) {
            auto game = Game<2>::with_options(9, 9, 7.5f, 0, 200, superko);
            for (const Move m : c.moves) ASSERT_TRUE(game.make_move(m)) << c.name;
            for (const Position p : c.cleared) {
                game.board.black.clear(p.index(9));
                game.board.white.clear(p.index(9));
            }
            for (const Position p : c.white) game.board.white.set(p.index(9));
            const PlaneBuffer buffer = encode_spatial_planes(game);
            EXPECT_EQ(plane_points(buffer, PLANE_KO_BANNED), superko ? std::set<unsigned>{1} : std::set<unsigned>{})
                << c.name;
            check_planes(game, c.name);
        }
}

TEST(SpatialPlanes, FinishedGameMarksEveryPointThatIsNoSuicide) {
    auto game = Game<1>::with_options(4, 4, 7.5f, 0, 100, true);
    game.board.white.set(Position{1, 0}.index(4));
    game.board.white.set(Position{0, 1}.index(4));
    game.board.white.set(Position{1, 1}.index(4));
    ASSERT_TRUE(game.make_move(Move::pass()));
    ASSERT_TRUE(game.make_move(Move::pass()));
    ASSERT_TRUE(game.is_over);
    // Black to move: every empty point but the white corner's eye at (0, 0).
    std::set<unsigned> expected;
    for (unsigned i = 0; i < 16; ++i)
        if (i != 0 && i != 1 && i != 4 && i != 5) expected.insert(i);
    EXPECT_EQ(plane_points(encode_spatial_planes(game), PLANE_KO_BANNED), expected);
    check_planes(game, "finished");
}

TEST(SpatialPlanes, GroupWithoutLibertiesStopsOnlyASuperkoGame) {
    for (const bool superko : {true, false}) {
        auto game = Game<1>::with_options(4, 4, 7.5f, 0, 100, superko);
        ASSERT_TRUE(game.make_move(Move::place(2, 2)));
        game.board.black.set(Position{3, 3}.index(4));
        game.board.white.set(Position{2, 3}.index(4));
        game.board.white.set(Position{3, 2}.index(4));
        game.board.white.set(Position{0, 0}.index(4));
        game.board.black.set(Position{1, 0}.index(4));
        game.board.black.set(Position{0, 1}.index(4));
        const Game<1> before = game;
        std::string message = "no error";
        try {
            const PlaneBuffer buffer = encode_spatial_planes(game);
            EXPECT_EQ(plane_points(buffer, PLANE_THREE_PLUS_LIBERTIES).count(15), 1u);
        } catch (const InternalError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, superko ? "clone_with_superko: setup position must be valid: "
                                     "StoneGroupWithoutLiberties(Position { col: 3, row: 3 })"
                                   : "no error");
        EXPECT_EQ(game, before);
    }
}

TEST(PlaneBuffer, WritesPastTheEndAreInternalErrors) {
    PlaneBuffer buffer(4, 4);
    set_plane_point(buffer, 17, Position{3, 3});
    EXPECT_EQ(buffer.at(287), 1.0f);
    EXPECT_THROW(set_plane_point(buffer, 18, Position{0, 0}), InternalError);
    EXPECT_THROW(set_plane_bits(buffer, 17, Bitboard<1>::single(16)), InternalError);
    set_plane_bits(buffer, 17, Bitboard<1>::single(15));
    // Bits land at their index even when the plane starts inside a word.
    PlaneBuffer odd(5, 7);
    Bitboard<1> points;
    for (const unsigned i : {0u, 6u, 34u}) points.set(i);
    set_plane_bits(odd, 3, points);
    for (size_t i = 0; i < odd.size(); ++i)
        EXPECT_EQ(odd.at(i), i == 105 || i == 111 || i == 139 ? 1.0f : 0.0f) << i;
}
