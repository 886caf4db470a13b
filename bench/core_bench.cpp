// Prints the speed of the rules core: random playouts, single legality checks and
// make/take-back pairs, on 9x9 and 19x19 with superko on and off.
//
// usage: core_bench [seconds per figure, default 1] [only: 9off, 9on, 19off or 19on]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game.h"

using namespace quovel;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <unsigned NW>
Game<NW> new_game(uint8_t size, bool superko) {
    const unsigned area = unsigned(size) * size;
    return Game<NW>::with_options(size, size, 7.5f, uint16_t(area / 2), uint16_t(3 * area), superko);
}

// One playout: the full legal listing at every step, a uniform legal placement, a pass
// only when no placement is legal. Returns the number of moves; samples some positions.
template <unsigned NW>
[[gnu::noinline]] size_t playout(Game<NW>& g, std::mt19937_64& rng, std::vector<Game<NW>>* samples) {
    std::vector<Move> moves;
    size_t played = 0;
    while (!g.is_over) {
        moves = g.legal_moves();
        size_t placements = moves.size() - (!moves.empty() && moves.back().is_pass());
        const Move move = placements > 0 ? moves[rng() % placements] : Move::pass();
        g.make_move(move);
        ++played;
        if (samples && played % 37 == 0) samples->push_back(g);
    }
    return played;
}

template <unsigned NW>
void run(uint8_t size, bool superko, double budget) {
    std::mt19937_64 rng(12345);
    std::vector<Game<NW>> samples;
    size_t moves = 0, playouts = 0;
    const auto start = Clock::now();
    while (seconds_since(start) < budget) {
        auto g = new_game<NW>(size, superko);
        moves += playout(g, rng, samples.size() < 2000 ? &samples : nullptr);
        ++playouts;
    }
    const double elapsed = seconds_since(start);

    size_t checks = 0, legal = 0;
    const auto check_start = Clock::now();
    do {
        for (const auto& g : samples) {
            g.empty_points().for_each([&](unsigned i) {
                legal += g.is_legal_move(Move::place(Position::from_index(i, size)));
                ++checks;
            });
        }
    } while (seconds_since(check_start) < budget / 2);
    const double check_elapsed = seconds_since(check_start);

    size_t pairs = 0;
    const auto pair_start = Clock::now();
    do {
        for (auto& g : samples) {
            if (g.is_over) continue;
            const auto moves_here = g.legal_moves();
            for (const Move& m : moves_here) {
                g.make_move(m);
                g.unmake_move();
                ++pairs;
            }
        }
    } while (seconds_since(pair_start) < budget / 2);
    const double pair_elapsed = seconds_since(pair_start);

    std::printf("%2ux%-2u superko %-3s  %6.3f M moves/s  %8.0f playouts/s  %6.1f ns/legality check  %6.1f ns/make+unmake\n",
                unsigned(size), unsigned(size), superko ? "on" : "off", moves / elapsed / 1e6, playouts / elapsed,
                check_elapsed * 1e9 / double(checks), pair_elapsed * 1e9 / double(pairs));
    if (legal == 0) std::printf("(no legal checks)\n");
}

}  // namespace

int main(int argc, char** argv) {
    const double budget = argc > 1 ? std::atof(argv[1]) : 1.0;
    const std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "9off") run<2>(9, false, budget);
    if (only.empty() || only == "9on") run<2>(9, true, budget);
    if (only.empty() || only == "19off") run<6>(19, false, budget);
    if (only.empty() || only == "19on") run<6>(19, true, budget);
}
