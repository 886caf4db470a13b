// The fast ladder reading against the plain one (a full copy of the game per move) on
// positions of random games: superko on and off, with repetitions planted in the
// position history, close to the move limit, and through the ko fights of random play.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dispatch.h"
#include "encode/ladder.h"
#include "plain_ladder.h"

using namespace quovel;
using namespace quovel::test_support;

namespace {

struct Config {
    uint8_t width, height;
    bool superko;
    int games;
    unsigned moves_per_game;
};

struct Coverage {
    unsigned comparisons = 0, captures = 0, with_ko_point = 0, limit_changed = 0, planted_changed = 0;
};

// Hashes of positions a few random placements ahead, added to the game's history as if
// the game had been there before: the reading then meets repetitions.
template <unsigned NW>
void plant_repetitions(Game<NW>& game, std::mt19937_64& rng) {
    for (int line = 0; line < 6; ++line) {
        Game<NW> ahead = game.clone();
        const unsigned length = 1 + unsigned(rng() % 4);
        for (unsigned k = 0; k < length && !ahead.is_over; ++k) {
            const auto legal = ahead.legal_placements();
            if (legal.empty()) break;
            unsigned pick = unsigned(rng() % legal.count_ones()), chosen = 0;
            legal.for_each([&](unsigned i) {
                if (pick-- == 0) chosen = i;
            });
            ahead.make_move(Move::place(Position::from_index(chosen, game.board.width)));
            game.position_history->add(compute_position_hash(ahead.board, ahead.turn));
        }
    }
}

template <unsigned NW>
bool attack_agrees(const Game<NW>& game, const GroupInfo<NW>& group, unsigned point, size_t depth, bool& answer) {
    const Move move = Move::place(Position::from_index(point, game.board.width));
    const Game<NW> before = game;
    answer = is_ladder_capture(game, group, move, depth);
    EXPECT_EQ(game, before);
    return answer == plain_is_ladder_capture(game, group, move, depth);
}

// Every attack on every ladder target, and every defence of the side to move's short
// groups, at the full budget and a small one.
template <unsigned NW>
void compare_position(const Game<NW>& game, std::mt19937_64& rng, Coverage& coverage,
                      std::vector<bool>* answers = nullptr) {
    const size_t small = 1 + rng() % 6;
    for (const auto& group : collect_groups(game.board, game.geometry, opponent(game.turn))) {
        const unsigned n = group.liberties.count_ones();
        if (n == 0 || n > 2) continue;
        group.liberties.for_each([&](unsigned point) {
            for (size_t depth : {LADDER_SEARCH_DEPTH, small}) {
                bool answer = false;
                ASSERT_TRUE(attack_agrees(game, group, point, depth, answer))
                    << "attack at " << point << " depth " << depth << "\n" << to_string(game.board);
                ++coverage.comparisons;
                coverage.captures += answer;
                coverage.with_ko_point += game.ko_point.has_value();
                if (answers && depth == LADDER_SEARCH_DEPTH) answers->push_back(answer);
            }
        });
        // The liberties given with the target are never read by the attacker.
        GroupInfo<NW> stale = group;
        stale.liberties = {};
        const unsigned point = *group.liberties.lowest_index();
        const Move move = Move::place(Position::from_index(point, game.board.width));
        ASSERT_EQ(is_ladder_capture(game, stale, move, LADDER_SEARCH_DEPTH),
                  is_ladder_capture(game, group, move, LADDER_SEARCH_DEPTH));
    }
    for (const auto& group : collect_groups(game.board, game.geometry, game.turn)) {
        if (group.liberties.count_ones() > 3) continue;
        for (size_t depth : {LADDER_SEARCH_DEPTH - 1, small}) {
            const Game<NW> before = game;
            const bool fast = defender_can_escape(game, game.geometry, group, depth);
            ASSERT_EQ(game, before);
            ASSERT_EQ(fast, plain_defender_can_escape(game, game.geometry, group, depth))
                << "defence depth " << depth << "\n" << to_string(game.board);
            ++coverage.comparisons;
        }
    }
}

template <unsigned NW>
void compare_random_games(const Config& c, std::mt19937_64& rng, Coverage& coverage) {
    for (int n = 0; n < c.games; ++n) {
        auto game = Game<NW>::with_options(c.width, c.height, 7.5f, 0, 1000, c.superko);
        for (unsigned m = 0; m < c.moves_per_game && !game.is_over; ++m) {
            const auto legal = game.legal_moves();
            // Passes only when nothing else is legal, so that the board fills up.
            const Move move = legal.size() > 1 ? legal[rng() % (legal.size() - 1)] : legal[0];
            ASSERT_TRUE(game.make_move(move));
            if (rng() % 3 != 0) continue;

            std::vector<bool> unlimited, limited, planted;
            compare_position(game, rng, coverage, &unlimited);

            Game<NW> near_limit = game.clone();
            near_limit.max_moves = uint16_t(game.move_count() + 1 + rng() % 6);
            compare_position(near_limit, rng, coverage, &limited);
            coverage.limit_changed += limited != unlimited;

            if (c.superko) {
                Game<NW> repeated = game.clone();
                plant_repetitions(repeated, rng);
                compare_position(repeated, rng, coverage, &planted);
                coverage.planted_changed += planted != unlimited;
            }
        }
    }
}

}  // namespace

TEST(LadderEquivalence, RandomGames) {
    std::mt19937_64 rng(11);
    const Config configs[] = {
        {5, 5, true, 40, 60},  {5, 5, false, 40, 60}, {7, 5, true, 20, 80},  {7, 7, false, 15, 100},
        {9, 9, true, 10, 150}, {9, 9, false, 6, 150}, {11, 11, true, 3, 200}, {19, 19, true, 1, 300},
    };
    Coverage coverage;
    for (const auto& c : configs)
        with_word_count(game_word_count(c.width, c.height),
                        [&](auto nw) { compare_random_games<decltype(nw)::value>(c, rng, coverage); });
    std::printf("%u comparisons, %u captures, %u with a ko point, %u changed by the limit, %u by repetitions\n",
                coverage.comparisons, coverage.captures, coverage.with_ko_point, coverage.limit_changed,
                coverage.planted_changed);
    EXPECT_GT(coverage.captures, 100u);
    EXPECT_GT(coverage.with_ko_point, 10u);
    EXPECT_GT(coverage.limit_changed, 10u);
    EXPECT_GT(coverage.planted_changed, 10u);
}
