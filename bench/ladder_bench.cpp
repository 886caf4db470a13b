// Time of the ladder step alone (planes 12 to 15: the reading of the current position
// and of the two before it) per position, on positions of random games (19x19 at moves
// 30, 120 and 200, 9x9 at move 40) and on 19x19 boards laid out with long ladders and
// with many groups in atari. Prints the median, 99th percentile and worst time per
// position and the placements read per position.
//
// usage: ladder_bench [positions per set, default 200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "encode/ladder_planes.h"
#include "game.h"

using namespace quovel;

namespace {

using Clock = std::chrono::steady_clock;

// Uniform over the legal moves, passes included, as a random self-play would.
template <unsigned NW>
bool random_move(Game<NW>& game, std::mt19937_64& rng) {
    if (game.is_over) return false;
    const auto moves = game.legal_moves();
    return game.make_move(moves[rng() % moves.size()]);
}

template <unsigned NW>
std::vector<Game<NW>> random_positions(uint8_t size, size_t moves, size_t count, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<Game<NW>> out;
    while (out.size() < count) {
        Game<NW> game = Game<NW>::create(size, size);
        while (game.move_count() < moves && random_move(game, rng)) {
        }
        if (game.move_count() == moves && !game.is_over) out.push_back(game);
    }
    return out;
}

constexpr unsigned NW19 = 6;

using Points = std::vector<std::pair<int, int>>;

// Places the black and white stones of a shape, turned by one of the eight symmetries,
// at (col, row) when they and the `room` points are on the board with empty neighbours.
bool place_shape(Game<NW19>& game, const Points& black, const Points& white, const Points& room, int col, int row,
                 unsigned symmetry) {
    auto map = [&](std::pair<int, int> p, int& c, int& r) {
        auto [u, v] = p;
        if (symmetry & 4) std::swap(u, v);
        c = col + (symmetry & 1 ? -u : u);
        r = row + (symmetry & 2 ? -v : v);
        return c >= 0 && c < 19 && r >= 0 && r < 19;
    };
    auto clear_around = [&](int c, int r) {
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int cc = c + dc, rr = r + dr;
                if (cc < 0 || cc >= 19 || rr < 0 || rr >= 19) continue;
                const unsigned i = unsigned(rr * 19 + cc);
                if (game.board.black.get(i) || game.board.white.get(i)) return false;
            }
        return true;
    };
    for (const auto* list : {&black, &white, &room})
        for (auto p : *list) {
            int c, r;
            if (!map(p, c, r) || !clear_around(c, r)) return false;
        }
    for (const auto* list : {&black, &white})
        for (auto p : *list) {
            int c, r;
            map(p, c, r);
            (list == &black ? game.board.black : game.board.white).set(unsigned(r * 19 + c));
        }
    return true;
}

// Ladder starts (white (2,2)-(3,2) against four black stones, running away from the
// black ones) in random places and directions, or single white stones in atari, with a
// few loose stones of both colours that break or help the ladders. Two random moves are
// played afterwards, so that three positions are read.
std::vector<Game<NW19>> laid_out_positions(bool ladders, size_t count, unsigned seed) {
    const Points ladder_black = {{1, 2}, {2, 1}, {3, 1}, {2, 3}}, ladder_white = {{2, 2}, {3, 2}},
                 ladder_room = {{4, 2}, {3, 3}};
    const Points atari_black = {{0, 1}, {1, 0}, {2, 1}}, atari_white = {{1, 1}}, atari_room = {{1, 2}};
    const Points one = {{0, 0}}, none;
    std::mt19937_64 rng(seed);
    std::vector<Game<NW19>> out;
    while (out.size() < count) {
        Game<NW19> game = Game<NW19>::with_options(19, 19, 7.5f, 0, 1083, true);
        for (unsigned placed = 0, tries = 0; placed < (ladders ? 10u : 24u) && tries < 2000; ++tries)
            placed += place_shape(game, ladders ? ladder_black : atari_black, ladders ? ladder_white : atari_white,
                                  ladders ? ladder_room : atari_room, int(rng() % 19), int(rng() % 19),
                                  unsigned(rng() % 8));
        for (unsigned loose = 0, tries = 0; loose < 12 && tries < 2000; ++tries) {
            const bool black = rng() % 2 == 0;
            loose += place_shape(game, black ? one : none, black ? none : one, none, int(rng() % 19), int(rng() % 19), 0);
        }
        if (random_move(game, rng) && random_move(game, rng)) out.push_back(game);
    }
    return out;
}

template <unsigned NW>
double best_ns(const Game<NW>& game) {
    // The encoder hands over the groups it has already collected.
    const auto opposing = collect_groups(game.board, game.geometry, opponent(game.turn));
    volatile unsigned sink = 0;
    double best = 1e18;
    unsigned n = 1;
    for (int round = 0; round < 5; ++round) {
        for (;;) {
            const auto start = Clock::now();
            for (unsigned i = 0; i < n; ++i) sink = sink + ladder_marks(game, opposing).capture_moves.count_ones();
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            if (ns < 2e4 && round == 0) {
                n *= 2;
                continue;
            }
            best = std::min(best, ns / n);
            break;
        }
    }
    return best;
}

// Placements the three readings of one position play.
template <unsigned NW>
size_t placements(const Game<NW>& game) {
    size_t total = 0;
    Game<NW> earlier = game.clone();
    for (size_t t = 0; t <= std::min<size_t>(game.move_count(), LADDER_HISTORY_DEPTH); ++t) {
        if (t > 0) earlier.unmake_move();
        const LadderReader<NW> reader(earlier);
        for (const auto& group : collect_groups(earlier.board, earlier.geometry, opponent(earlier.turn))) {
            const unsigned n = group.liberties.count_ones();
            if (n == 1 || n == 2)
                group.liberties.for_each([&](unsigned point) { reader.captures(group, point, LADDER_SEARCH_DEPTH); });
        }
        total += reader.placements();
    }
    return total;
}

template <unsigned NW>
void report(const char* name, const std::vector<Game<NW>>& positions) {
    std::vector<double> ns;
    std::vector<size_t> plays;
    for (const auto& game : positions) {
        ns.push_back(best_ns(game));
        plays.push_back(placements(game));
    }
    std::sort(ns.begin(), ns.end());
    std::sort(plays.begin(), plays.end());
    auto at = [](const auto& v, double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    std::printf("%-22s %8.2f %8.2f %8.2f   %6zu %6zu %6zu\n", name, at(ns, 0.5) / 1e3, at(ns, 0.99) / 1e3,
                ns.back() / 1e3, at(plays, 0.5), at(plays, 0.99), plays.back());
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? size_t(std::atoi(argv[1])) : 200;
    std::printf("%-22s %8s %8s %8s   %6s %6s %6s\n", "positions", "median", "p99", "worst", "plays", "p99", "worst");
    report("19x19 move 30", random_positions<NW19>(19, 30, count, 1));
    report("19x19 move 120", random_positions<NW19>(19, 120, count, 2));
    report("19x19 move 200", random_positions<NW19>(19, 200, count, 3));
    report("9x9 move 40", random_positions<2>(9, 40, count, 4));
    report("19x19 long ladders", laid_out_positions(true, count, 5));
    report("19x19 groups in atari", laid_out_positions(false, count, 6));
    std::printf("(microseconds per position for the ladder planes; placements read by the three positions)\n");
}
