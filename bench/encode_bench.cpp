// Native cost of the spatial planes and of their parts on positions of random 19x19
// games (early, middle, late), to see where the time of the Python call goes.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "encode/global_features.h"
#include "encode/spatial_planes.h"
#include "game.h"

using namespace quovel;

namespace {

// Each stage replays one seeded game to a share of its length, then times the whole spatial
// encoding and three of its parts on that position through ns_per_call. Groups for the pass-alive
// and ko timings are collected once beforehand, so those columns time only their own step. Every
// timed result is stored into the volatile sink so that the compiler keeps the call.
constexpr unsigned NW = 6;
using Clock = std::chrono::steady_clock;

// A random game played to its end, then taken back to the given share of its moves.
Game<NW> position(double share, unsigned seed) {
    std::mt19937_64 rng(seed);
    Game<NW> game = Game<NW>::create(19, 19);
    while (!game.is_over) {
        std::vector<Move> moves = game.legal_moves();
        // The listing can include the pass, so a random game ends through the game's own end rule.
        game.make_move(moves[rng() % moves.size()]);
    }
    // For example a 250-move game with share 0.4 keeps 100 moves; the rest are taken back with
    // unmake_move.
    const size_t keep = size_t(double(game.history.size()) * share);
    while (game.history.size() > keep) game.unmake_move();
    return game;
}

template <typename F>
double ns_per_call(F&& f) {
    // Batches start at 1000 calls and double until one batch lasts over 0.2 s (2e8 ns); only that
    // last batch sets the figure.
    unsigned n = 1000;
    for (;;) {
        const auto start = Clock::now();
        for (unsigned i = 0; i < n; ++i) f();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (ns > 2e8) return ns / n;
        n *= 2;
    }
}

// Writes to a volatile cannot be dropped, so the timed calls are not optimised away.
volatile unsigned sink;

}  // namespace

int main() {
    std::printf("%-8s %6s %9s %9s %9s %9s\n", "stage", "moves", "planes", "groups", "alive", "ko");
    const struct {
        const char* name;
        double share;
    } stages[] = {{"early", 0.1}, {"middle", 0.4}, {"late", 0.8}};
    for (const auto& stage : stages) {
        Game<NW> game = position(stage.share, 1);
        const auto geometry = game.geometry;
        const double planes = ns_per_call([&] { sink = unsigned(encode_spatial_planes(game).size()); });
        const double groups = ns_per_call([&] {
            sink = unsigned(collect_groups(game.board, geometry, Player::Black).size() +
                            collect_groups(game.board, geometry, Player::White).size());
        });
        const auto black = collect_groups(game.board, geometry, Player::Black);
        const auto white = collect_groups(game.board, geometry, Player::White);
        const double alive = ns_per_call([&] {
            sink = pass_alive_area(game.board, geometry, Player::Black, black).count_ones() +
                   pass_alive_area(game.board, geometry, Player::White, white).count_ones();
        });
        const double ko = ns_per_call([&] {
            // The buffer is built inside the lambda, so its construction is part of the ko figure.
            PlaneBuffer buffer(19, 19);
            // The side to move's groups go first and the opponent's second, swapped by colour.
            const bool black_to_move = is_black(game.turn);
            write_ko_plane(game, geometry, black_to_move ? black : white, black_to_move ? white : black, buffer);
            sink = unsigned(buffer.size());
        });
        // The moves column is the history length after the take-back, not the length of the whole
        // game.
        std::printf("%-8s %6zu %9.0f %9.0f %9.0f %9.0f\n", stage.name, game.history.size(), planes, groups, alive,
                    ko);
    }
    std::printf("(ns per call; groups and alive for both colours)\n");
}
