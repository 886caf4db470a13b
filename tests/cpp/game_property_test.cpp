// Properties of random games: the listing agrees with the single-move test, a take-back
// restores the game exactly, and a refused move changes nothing.
#include <gtest/gtest.h>

#include <random>

#include "dispatch.h"

using namespace quovel;

namespace {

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
