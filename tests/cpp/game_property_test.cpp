// Properties of random games: the listing agrees with the single-move test, a take-back
// restores the game exactly, even after edits, and a refused move changes nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board_edit.h"
#include "dispatch.h"
#include "python/content_hash.h"

using namespace quovel;

namespace {

using test_support::edit;

struct Config {
    uint8_t width, height;
    bool superko;
    uint16_t min_moves_before_pass;
    uint16_t max_moves;
    int games;
};

template <unsigned NW>
std::vector<Move> accepted_moves(const Game<NW>& g) {
    std::vector<Move> out;
    for (unsigned row = 0; row < g.board.height; ++row)
        for (unsigned col = 0; col < g.board.width; ++col)
            if (g.is_legal_move(Move::place(uint8_t(col), uint8_t(row)))) out.push_back(Move::place(uint8_t(col), uint8_t(row)));
    // Row-major loops give ascending point index.
    if (g.is_legal_move(Move::pass())) out.push_back(Move::pass());
    return out;
}

template <unsigned NW>
void check_random_games(const Config& c, std::mt19937_64& rng) {
    for (int n = 0; n < c.games; ++n) {
        auto g = Game<NW>::with_options(c.width, c.height, 7.5f, c.min_moves_before_pass, c.max_moves, c.superko);
        while (!g.is_over) {
            const auto legal = g.legal_moves();
            ASSERT_EQ(legal, accepted_moves(g)) << int(c.width) << "x" << int(c.height) << " move " << g.move_count();

            // A refused move changes nothing.
            const Move probe = Move::place(uint8_t(rng() % (c.width + 1)), uint8_t(rng() % (c.height + 1)));
            if (!g.is_legal_move(probe)) {
                const auto before = g;
                ASSERT_FALSE(g.make_move(probe));
                ASSERT_EQ(g, before);
            }

            ASSERT_FALSE(legal.empty());
            // Passes are rare but present, so games both fill up and end by passing.
            Move move = legal.back().is_pass() && rng() % 20 == 0 ? Move::pass() : legal[rng() % legal.size()];
            const auto before = g;
            ASSERT_TRUE(g.make_move(move));
            auto undone = g;
            ASSERT_TRUE(undone.unmake_move());
            ASSERT_EQ(undone, before) << "take-back of " << to_string(move);
        }
        ASSERT_TRUE(g.legal_moves().empty());
    }
}

// Boards written stone by stone may hold groups without liberties; the listing must
// still agree with the single-point test there.
template <unsigned NW>
void check_edited_boards(uint8_t width, uint8_t height, std::mt19937_64& rng) {
    for (int n = 0; n < 200; ++n) {
        auto g = Game<NW>::with_options(width, height, 7.5f, 0, 1000, n % 2 == 0);
        const unsigned density = 30 + rng() % 60;
        for (unsigned i = 0; i < g.geometry.area; ++i) {
            const unsigned roll = rng() % 100;
            if (roll < density / 2) g.board.black.set(i);
            else if (roll < density) g.board.white.set(i);
        }
        if (n % 3 == 0) g.turn = Player::White;
        ASSERT_EQ(g.legal_moves(), accepted_moves(g)) << n;
        for (unsigned i = 0; i < g.geometry.area; ++i) {
            const Move move = Move::place(Position::from_index(i, width));
            auto played = g;
            ASSERT_EQ(played.make_move(move), g.is_legal_move(move)) << n << " point " << i;
        }
    }
}

// An edit aimed where a take-back has to look: the point the last move played, a stone
// it captured, anywhere, or the whole board back to the one two moves earlier, whose
// position with the same side to move is stored.
template <unsigned NW>
void random_edit(Game<NW>& g, const Board<NW>* two_moves_back, std::mt19937_64& rng) {
    const int value = int(rng() % 3) - 1;
    const auto& last = g.history.back();
    switch (rng() % 5) {
    case 0:
        if (!last.move.is_pass()) edit(g, last.move.position.index(g.board.width), value);
        break;
    case 1:
        if (auto i = last.captured.lowest_index()) edit(g, *i, value);
        break;
    case 2:
        edit(g, unsigned(rng() % g.geometry.area), value);
        break;
    case 3:
        if (two_moves_back) g.board = *two_moves_back;
        break;
    default:
        break;
    }
}

// Moves and take-backs with edits in between: k moves then k take-backs, with the
// stones put back as they were, give the game cloned before, position counts included.
template <unsigned NW>
void check_take_backs_after_edits(const Config& c, std::mt19937_64& rng) {
    for (int n = 0; n < c.games; ++n) {
        auto g = Game<NW>::with_options(c.width, c.height, 7.5f, c.min_moves_before_pass, c.max_moves, c.superko);
        while (!g.is_over) {
            const auto before = g.clone();
            std::vector<Board<NW>> boards{g.board};  // after each move of the block
            const auto two_back = [&](size_t moves) { return moves >= 2 ? &boards[moves - 2] : nullptr; };
            const unsigned k = 1 + unsigned(rng() % 4);
            unsigned made = 0;
            for (; made < k && !g.is_over; ++made) {
                const auto legal = g.legal_moves();
                ASSERT_FALSE(legal.empty());
                ASSERT_TRUE(g.make_move(legal[rng() % legal.size()]));
                boards.push_back(g.board);
                if (rng() % 2) random_edit(g, two_back(made + 1), rng);
            }
            for (unsigned i = 0; i < made; ++i) {
                ASSERT_TRUE(g.unmake_move());
                if (!g.history.empty() && rng() % 4 == 0) random_edit(g, two_back(made - i - 1), rng);
            }
            g.board = before.board;
            const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " move " +
                                      std::to_string(g.move_count()) + ", " + std::to_string(made) + " taken back";
            ASSERT_EQ(g, before) << where;
            ASSERT_EQ(python::state_hash(g), python::state_hash(before)) << where;
            ASSERT_EQ(g.legal_moves(), before.legal_moves()) << where;

            const auto legal = g.legal_moves();
            ASSERT_TRUE(g.make_move(legal[rng() % legal.size()]));
        }
    }
}

}  // namespace

TEST(GameProperties, RandomGames) {
    std::mt19937_64 rng(2024);
    const Config configs[] = {
        {4, 4, true, 0, 48, 60},    {4, 4, false, 8, 48, 60},   {5, 7, true, 17, 105, 20},
        {5, 7, false, 0, 105, 20},  {8, 8, true, 32, 192, 10},  {8, 9, false, 0, 216, 10},
        {8, 9, true, 36, 216, 10},  {9, 9, true, 40, 243, 8},   {9, 9, false, 40, 243, 8},
        {19, 19, true, 180, 500, 2}, {19, 19, false, 0, 500, 2}, {32, 32, true, 0, 300, 1},
    };
    for (const auto& c : configs)
        with_word_count(game_word_count(c.width, c.height),
                        [&](auto nw) { check_random_games<decltype(nw)::value>(c, rng); });
}

TEST(GameProperties, EditedBoards) {
    std::mt19937_64 rng(99);
    check_edited_boards<1>(4, 4, rng);
    check_edited_boards<1>(5, 7, rng);
    check_edited_boards<2>(9, 9, rng);
    check_edited_boards<6>(19, 19, rng);
}

TEST(GameProperties, TakeBacksAfterEdits) {
    std::mt19937_64 rng(909);
    const Config configs[] = {
        {4, 4, true, 0, 48, 40},   {4, 4, false, 8, 48, 20},  {5, 7, true, 17, 105, 10},
        {9, 9, true, 40, 243, 4},  {19, 19, true, 180, 600, 1}, {19, 19, false, 0, 400, 1},
    };
    for (const auto& c : configs)
        with_word_count(game_word_count(c.width, c.height),
                        [&](auto nw) { check_take_backs_after_edits<decltype(nw)::value>(c, rng); });
}
