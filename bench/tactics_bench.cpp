// Throughput of the group finder and the pass-alive area on fixed 19x19 positions:
// a midgame-like one (about 120 stones a side at random points, no captures and no
// stone without liberties) and a settled one whose groups live through their eyes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>

#include "board.h"
#include "groups.h"
#include "pass_alive.h"

using namespace quovel;

namespace {

// Builds two fixed 19x19 boards, prints their stone, group and pass-alive counts, then measures
// for about a second each how fast both colours' groups are collected and both pass-alive areas
// computed. midgame() grows a position by trial placements kept only when no group is left without
// liberties; settled() reads a fixed text layout. per_second() sums the counts each work call
// returns, and run() turns them into rates. A volatile sink takes a word of every result so the
// timed work is kept.
constexpr unsigned NW = 6;
using Clock = std::chrono::steady_clock;

// True when some point next to the group is empty.
bool has_liberty(const Bitboard<NW>& group, const Bitboard<NW>& empty, const BoardGeometry<NW>& geometry) {
    return geometry.neighbors(group).intersects(empty);
}

Board<NW> midgame(const BoardGeometry<NW>& geometry) {
    std::mt19937_64 rng(12345);
    Board<NW> board = Board<NW>::create(19, 19);
    unsigned placed[2] = {0, 0};
    // Attempts alternate colours; the cap of 100000 attempts means a side can end with fewer than
    // 120 stones.
    for (unsigned attempt = 0; attempt < 100000 && (placed[0] < 120 || placed[1] < 120); ++attempt) {
        const unsigned side = attempt % 2;
        if (placed[side] >= 120) continue;
        const unsigned p = unsigned(rng() % geometry.area);
        if (board.black.get(p) || board.white.get(p)) continue;
        // The stone is tried on a copy, so a rejected placement leaves the board untouched.
        Board<NW> next = board;
        Bitboard<NW>& own = side == 0 ? next.black : next.white;
        const Bitboard<NW>& other = side == 0 ? next.white : next.black;
        own.set(p);
        const Bitboard<NW> empty = and_not(geometry.board_mask, next.black | next.white);
        // The new stone's group must keep a liberty (no suicide), and below every touching
        // opposing group must too (no capture); otherwise the copy is dropped.
        bool ok = has_liberty(flood_fill(Bitboard<NW>::single(p), own, geometry), empty, geometry);
        (geometry.neighbors(Bitboard<NW>::single(p)) & other).for_each([&](unsigned q) {
            ok = ok && has_liberty(flood_fill(Bitboard<NW>::single(q), other, geometry), empty, geometry);
        });
        if (!ok) continue;
        board = next;
        ++placed[side];
    }
    return board;
}

Board<NW> settled() {
    constexpr std::string_view rows[19] = {
        ".B.B.B..BW..W.W.W.W", "BBBBBBBBBWWWWWWWWWW", ".B..B.B.BW.W.W..W.W", "BBBBBBBBBWWWWWWWWWW",
        "B.B.B.BBWW.W.W.W.W.", "BBBBBBB.BWWWWWWWWWW", "..B...B.BW........W", "BBBBBBBBBWWWWWWWWWW",
        ".B.B.B.B.BW.W.W.W.W", "BBBBBBBBBWWWWWWWWWW", "B.B.B.B.BW.W.W.W.W.", "BBBBBBBBBWWWWWWWWWW",
        ".B.B..B.BW...W.W.W.", "BBBBBBBBBWWWWWWWWWW", "B.B.B.B.BW.W.W.W.W.", "BBBBBBBBBBWWWWWWWWW",
        ".B.B.B.B.BWW.W.W.W.", "BBBBBBBBBWWWWWWWWWW", "B.B.B.B.BW.W.W.W.WW",
    };
    Board<NW> board = Board<NW>::create(19, 19);
    for (unsigned i = 0; i < 19; ++i)
        for (unsigned col = 0; col < 19; ++col) {
            // The first string is the top row: i = 0 lands on row 18, so p = 18 * 19 + col.
            const unsigned p = (18 - i) * 19 + col;
            if (rows[i][col] == 'B') board.black.set(p);
            if (rows[i][col] == 'W') board.white.set(p);
        }
    return board;
}

template <typename Work>
double per_second(Work&& work) {
    const auto start = Clock::now();
    uint64_t done = 0;
    double seconds = 0;
    while (seconds < 1.0) {
        // Batches of 1000 calls between clock reads keep the clock's own cost small beside the
        // work.
        for (int k = 0; k < 1000; ++k) done += work();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return double(done) / seconds;
}

void run(const char* name, const Board<NW>& board, const BoardGeometry<NW>& geometry) {
    const auto black_groups = collect_groups(board, geometry, Player::Black);
    const auto white_groups = collect_groups(board, geometry, Player::White);
    std::printf("%s: %u black and %u white stones, %zu and %zu groups, pass-alive %u and %u points\n", name,
                board.black.count_ones(), board.white.count_ones(), black_groups.size(), white_groups.size(),
                pass_alive_area(board, geometry, Player::Black).count_ones(),
                pass_alive_area(board, geometry, Player::White).count_ones());

    volatile uint64_t sink = 0;
    const double groups = per_second([&] {
        const auto b = collect_groups(board, geometry, Player::Black);
        const auto w = collect_groups(board, geometry, Player::White);
        // Reading a liberty word of the last group feeds the sink so the collections stay
        // observable.
        sink = sink + b.back().liberties.words[0] + w.back().liberties.words[0];
        return b.size() + w.size();
    });
    // Each work call makes two collect_groups calls and returns the groups of both colours, so
    // calls per second are groups per second divided by the board's total group count, times two:
    // 6e6 groups/s on a board with 60 groups gives 1e5 work calls, so 2e5 calls/s.
    const double calls = groups / double(black_groups.size() + white_groups.size()) * 2;
    const double areas = per_second([&] {
        const auto b = pass_alive_area(board, geometry, Player::Black);
        const auto w = pass_alive_area(board, geometry, Player::White);
        // Word 5 is the last of the six words of a 19x19 bitboard.
        sink = sink + b.words[0] + w.words[5];
        // Two areas are computed per call, one per colour.
        return 2;
    });
    std::printf("  collect_groups: %.3g groups/s (%.3g calls/s)\n", groups, calls);
    std::printf("  pass_alive_area: %.3g areas/s\n", areas);
}

}  // namespace

int main() {
    const auto geometry = BoardGeometry<NW>::create(19, 19);
    run("midgame", midgame(geometry), geometry);
    run("settled", settled(), geometry);
}
