// The fast ladder reading against the plain one (a full copy of the game per move) on
// positions of random games: superko on and off, with repetitions planted in the
// position history, close to the move limit, and through the ko fights of random play.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dispatch.h"
#include "encode/ladder.h"
#include "plain_ladder.h"
#include "superko.h"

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

template <unsigned NW>
Move random_placement_or_pass(const Game<NW>& game, std::mt19937_64& rng) {
    const auto legal = game.legal_moves();
    return legal.size() > 1 ? legal[rng() % (legal.size() - 1)] : legal[0];
}

template <unsigned NW>
unsigned random_point(const Bitboard<NW>& points, std::mt19937_64& rng) {
    unsigned pick = unsigned(rng() % points.count_ones()), chosen = 0;
    points.for_each([&](unsigned i) {
        if (pick-- == 0) chosen = i;
    });
    return chosen;
}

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
            ahead.make_move(Move::place(Position::from_index(random_point(legal, rng), game.board.width)));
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
    // The planes read whole groups straight from collect_groups.
    EXPECT_EQ(LadderReader<NW>(game).captures_group(group, point, depth), answer) << "whole group at " << point;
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
        // A pass as the attacking move: it may end the game, and then no defence is legal.
        ASSERT_EQ(is_ladder_capture(game, group, Move::pass(), LADDER_SEARCH_DEPTH),
                  plain_is_ladder_capture(game, group, Move::pass(), LADDER_SEARCH_DEPTH));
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
            // Passes only when nothing else is legal, so that the board fills up.
            ASSERT_TRUE(game.make_move(random_placement_or_pass(game, rng)));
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

// Lines of placements from positions of random games, walked both on a copy of the game
// and on search positions: the same placements are accepted at every step and they leave
// the same board, ko point, side to move, move count and end of game. The positions of a
// random continuation are put on the line first, as if it had been read already; the
// walk then follows that continuation, so its captures repeat positions of the line.
template <unsigned NW>
void walk_random_lines(const Config& c, std::mt19937_64& rng, unsigned& line_repetitions) {
    for (int n = 0; n < c.games; ++n) {
        auto game = Game<NW>::with_options(c.width, c.height, 7.5f, 0, 1000, c.superko);
        const unsigned start = unsigned(rng() % c.moves_per_game);
        for (unsigned m = 0; m < start && !game.is_over; ++m) game.make_move(random_placement_or_pass(game, rng));
        if (game.is_over) continue;
        if (rng() % 2 == 0) game.max_moves = uint16_t(game.move_count() + 1 + rng() % 30);
        const auto rules = ladder::Rules<NW>::of(game);

        std::vector<ladder::SearchPosition<NW>> line;
        line.reserve(64);  // positions point at their parents: never reallocate
        line.push_back(ladder::SearchPosition<NW>::of(game));
        Game<NW> copy = game.clone();
        std::vector<Move> continuation;
        for (Game<NW> ahead = game.clone(); continuation.size() < 12 && !ahead.is_over;) {
            const auto legal = ahead.legal_placements();
            if (legal.empty()) break;
            continuation.push_back(Move::place(Position::from_index(random_point(legal, rng), c.width)));
            ahead.make_move(continuation.back());
            ladder::SearchPosition<NW> read = ladder::SearchPosition<NW>::of(ahead);
            read.parent = &line.back();
            line.push_back(read);
            if (copy.position_history) copy.position_history->add(compute_position_hash(ahead.board, ahead.turn));
        }
        ladder::SearchPosition<NW> current = ladder::SearchPosition<NW>::of(game);
        current.parent = &line.back();
        line.push_back(current);

        for (size_t step = 0; step < 40; ++step) {
            const auto& position = line.back();
            std::vector<unsigned> accepted;
            for (unsigned i = 0; i < game.geometry.area; ++i) {
                const Move move = Move::place(Position::from_index(i, c.width));
                ladder::SearchPosition<NW> next;
                const bool fast = position.play(rules, i, next);
                ASSERT_EQ(fast, copy.is_legal_move(move)) << "point " << i << "\n" << to_string(copy.board);
                if (fast) {
                    accepted.push_back(i);
                } else if (c.superko && !copy.is_over && !copy.board.black.get(i) && !copy.board.white.get(i) &&
                           !(copy.ko_point && *copy.ko_point == move.position)) {
                    Game<NW> without = copy.clone();
                    without.superko = false;
                    const auto after = board_after_placement(copy.board, copy.geometry, i, copy.turn);
                    line_repetitions += without.is_legal_move(move) &&
                                        !game.position_history->contains(compute_position_hash(after, opponent(copy.turn)));
                }
            }
            if (accepted.empty()) break;
            unsigned i = accepted[rng() % accepted.size()];
            if (step < continuation.size()) {
                const unsigned planned = continuation[step].position.index(c.width);
                for (unsigned a : accepted)
                    if (a == planned) i = a;
            }
            ladder::SearchPosition<NW> next;
            ASSERT_TRUE(position.play(rules, i, next));
            ASSERT_TRUE(copy.make_move(Move::place(Position::from_index(i, c.width))));
            ASSERT_EQ(next.board, copy.board);
            ASSERT_EQ(next.ko_point, copy.ko_point);
            ASSERT_EQ(next.turn, copy.turn);
            ASSERT_EQ(next.move_count, copy.move_count());
            ASSERT_EQ(next.is_over, copy.is_over);
            line.push_back(next);
        }
    }
}

}  // namespace

TEST(LadderEquivalence, SearchPositionsFollowTheGame) {
    std::mt19937_64 rng(12);
    const Config configs[] = {
        {4, 4, true, 300, 40}, {5, 4, true, 200, 40}, {5, 5, false, 100, 60}, {9, 9, true, 20, 150},
    };
    unsigned line_repetitions = 0;
    for (const auto& c : configs)
        with_word_count(game_word_count(c.width, c.height),
                        [&](auto nw) { walk_random_lines<decltype(nw)::value>(c, rng, line_repetitions); });
    std::printf("%u refusals by a repetition of the line\n", line_repetitions);
    EXPECT_GT(line_repetitions, 10u);
}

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
