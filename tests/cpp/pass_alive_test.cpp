/*
 * Checks pass_alive_area, the points a colour holds as pass-alive, in two ways. Hand-drawn
 * diagrams give the expected areas for both colours, each run again with the colours swapped so
 * the areas swap, and a zero-valued player must read as White. Random boards of many sizes and
 * densities are compared with naive_pass_alive, a point-by-point rebuild over NaiveBoard cells.
 * The two areas are also checked to stay off the other colour's stones, off each other and inside
 * the board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "diagram.h"
#include "naive_board.h"
#include "pass_alive.h"
#include "word_variants.h"

using namespace quovel;
using namespace quovel::test_support;

namespace {

// Benson's sweeps done the plain way, region and group lists and all, point by point.
std::set<unsigned> naive_pass_alive(const NaiveBoard& b, int own) {
    // groups and liberties share indices, so group g's liberties are liberties[g].
    const auto groups = b.components(own);
    std::vector<std::set<unsigned>> liberties;
    for (const auto& g : groups) liberties.push_back(b.liberties(g));

    struct Region {
        std::set<unsigned> points;
        std::vector<unsigned> adjacent, vital;
    };
    std::vector<Region> regions;
    for (const auto& points : b.components(0)) {
        // Only empty regions touching own stones and no opposing stone can become eyes; a region
        // on an empty board touches no stone and is skipped, as is any region beside an opposing
        // stone.
        bool own_border = false, opposing_border = false;
        for (unsigned p : points)
            for (unsigned n : b.neighbors(p)) {
                own_border |= b.at(n) == own;
                opposing_border |= b.at(n) == -own;
            }
        if (!own_border || opposing_border) continue;
        Region r{points, {}, {}};
        for (unsigned g = 0; g < groups.size(); ++g) {
            // A group is adjacent to a region if any region point is its liberty, and vital to it
            // if every region point is one, so a vital group is always adjacent too.
            if (std::ranges::any_of(points, [&](unsigned p) { return liberties[g].contains(p); }))
                r.adjacent.push_back(g);
            if (std::ranges::includes(liberties[g], points)) r.vital.push_back(g);
        }
        // A region vital to no group can never count as an eye, so it is dropped and never joins
        // the area.
        if (!r.vital.empty()) regions.push_back(r);
    }

    // Everything starts alive and healthy and only ever turns false, so the loop ends once a full
    // sweep changes nothing, after at most one sweep per group and region plus one.
    std::vector<bool> alive(groups.size(), true), healthy(regions.size(), true);
    for (bool changed = true; changed;) {
        changed = false;
        for (unsigned r = 0; r < regions.size(); ++r)
            if (healthy[r] && std::ranges::any_of(regions[r].adjacent, [&](unsigned g) { return !alive[g]; })) {
                healthy[r] = false;
                changed = true;
            }
        for (unsigned g = 0; g < groups.size(); ++g) {
            if (!alive[g]) continue;
            unsigned count = 0;
            for (unsigned r = 0; r < regions.size(); ++r)
                count += healthy[r] && std::ranges::find(regions[r].vital, g) != regions[r].vital.end();
            // A group needs at least two healthy regions it is vital to; one eye, as in the
            // single-eye case, is not enough.
            if (count < 2) {
                alive[g] = false;
                changed = true;
            }
        }
    }
    // The area is the living stones plus the healthy regions; regions dropped earlier, such as one
    // with a point that is no liberty, are left out even when fully enclosed.
    std::set<unsigned> area;
    for (unsigned g = 0; g < groups.size(); ++g)
        if (alive[g]) area.insert(groups[g].begin(), groups[g].end());
    for (unsigned r = 0; r < regions.size(); ++r)
        if (healthy[r]) area.insert(regions[r].points.begin(), regions[r].points.end());
    return area;
}

std::vector<std::string> swap_colours(const Diagram& text) {
    std::vector<std::string> out;
    for (const auto& row : diagram_rows(text)) {
        std::string swapped = row;
        // Only B and W change; empty points and any other mark stay.
        for (char& c : swapped) c = c == 'B' ? 'W' : c == 'W' ? 'B' : c;
        out.push_back(swapped);
    }
    return out;
}

Diagram view(const std::vector<std::string>& rows) { return Diagram(rows.begin(), rows.end()); }

struct Case {
    const char* name;
    Diagram board;
    Diagram black_area, white_area;  // points marked 'x'; no text means empty
};

}  // namespace

TEST(PassAlive, DiagramCasesForBothColours) {
    const Diagram none;
    const Case cases[] = {
        {"two one-point eyes", {"BBBBB", "BBBBB", "BBBBB", "BBBBB", ".B.BB"},
         {"xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx"}, none},
        {"a single eye", {"BBBBB", "BBBBB", "BBBBB", "BBBBB", ".BBBB"}, none, none},
        {"eyes touching an opposing stone count for nothing",
         {"BBBBB", "BBBBB", "BBBBB", "BBBBB", ".B.W."},
         none,
         none},
        {"an enclosed area with a point that is no liberty is never an eye",
         {"BBBBBBB", "B...B.B", "B...BBB", "B...B.B", "BBBBBBB", "BBBBBBB", "BBBBBBB"},
         {"xxxxxxx", "x...xxx", "x...xxx", "x...xxx", "xxxxxxx", "xxxxxxx", "xxxxxxx"},
         none},
        {"two groups sharing two one-point eyes", {"....", "BB..", "B.B.", ".BB."},
         {"....", "xx..", "xxx.", "xxx."}, none},
        {"an eye is lost with a dead neighbour it is not vital to",
         {"......", "BBBBWW", "BBBBWW", ".B..BB"},
         none,
         none},
        {"the same eye with that neighbour joined to the living group",
         {"......", "BBBBWW", "BBBBBW", ".B..BB"},
         {"......", "xxxx..", "xxxxx.", "xxxxxx"},
         none},
        {"empty board", {"....", "....", "....", "...."}, none, none},
        {"a lone stone's open area is vital to nothing", {"....", "....", ".B..", "...."}, none, none},
        {"no empty point", {"BBWW", "BWBW", "WWBB", "BBBB"}, none, none},
        {"living groups of both colours side by side",
         {".B.BW.W.", "BBBBWWWW", "BBBBWWWW", "B.B.W.W."},
         {"xxxx....", "xxxx....", "xxxx....", "xxx....."},
         {"....xxxx", "....xxxx", "....xxxx", "....xxxx"}},
    };
    for (const Case& c : cases) {
        // Each case again with the colours swapped: the areas swap with them.
        const auto swapped = swap_colours(c.board);
        // The second run uses the swapped board with Black's and White's expected areas exchanged.
        const std::pair<Diagram, std::pair<Diagram, Diagram>> runs[] = {
            {c.board, {c.black_area, c.white_area}}, {view(swapped), {c.white_area, c.black_area}}};
        for (const auto& [board_text, areas] : runs) {
            with_diagram(board_text, [&](const auto& board, const auto& geometry) {
                // NW comes from the board type with_diagram chose, so the expected bitboards have
                // the same word count.
                constexpr unsigned NW = WordsOf<std::remove_cvref_t<decltype(board)>>::value;
                const auto expect = [](const Diagram& text) {
                    return text.empty() ? Bitboard<NW>{} : marked_points<NW>(text, 'x');
                };
                EXPECT_EQ(points_of(pass_alive_area(board, geometry, Player::Black)), points_of(expect(areas.first)))
                    << c.name << "\n" << to_string(board);
                EXPECT_EQ(points_of(pass_alive_area(board, geometry, Player::White)), points_of(expect(areas.second)))
                    << c.name << "\n" << to_string(board);
                // A zero-valued player must give the same area as White.
                EXPECT_EQ(pass_alive_area(board, geometry, Player(int8_t(0))),
                          pass_alive_area(board, geometry, Player::White))
                    << c.name;
            });
        }
    }
}

// Dense random positions have many small enclosed areas, so a good share of them hold
// pass-alive groups; the bitboard computation must agree with the plain one on all.
TEST(PassAlive, RandomPositionsMatchPointByPointComputation) {
    std::mt19937_64 rng(77);
    const std::pair<unsigned, unsigned> sizes[] = {{4, 4}, {6, 5}, {9, 9}, {13, 7}, {19, 19}, {32, 32}};
    // Each pair is the chance of black and of white at a point; the rest is empty, so {0.2, 0.1}
    // leaves seven in ten points empty on average.
    const std::pair<double, double> mixes[] = {{0.7, 0.0}, {0.62, 0.08}, {0.5, 0.3}, {0.4, 0.4}, {0.2, 0.1}};
    unsigned nonempty = 0, total = 0;
    for (auto [width, height] : sizes) {
        // Instantiates the body for the word count words_for_area gives for this board's number of
        // points.
        with_word_count(words_for_area(width * height), [&](auto words) {
            constexpr unsigned NW = decltype(words)::value;
            const auto geometry = BoardGeometry<NW>::create(uint8_t(width), uint8_t(height));
            for (auto [black, white] : mixes) {
                for (int trial = 0; trial < 12; ++trial) {
                    const auto board = random_board<NW>(rng, width, height, black, white);
                    const NaiveBoard naive = naive_of(board);
                    const auto black_area = pass_alive_area(board, geometry, Player::Black);
                    const auto white_area = pass_alive_area(board, geometry, Player::White);
                    EXPECT_EQ(points_of(black_area), naive_pass_alive(naive, 1)) << to_string(board);
                    EXPECT_EQ(points_of(white_area), naive_pass_alive(naive, -1)) << to_string(board);
                    // Beyond matching the naive result, the areas must keep to their own colour's
                    // stones, never overlap and stay inside the board mask.
                    EXPECT_FALSE(black_area.intersects(board.white));
                    EXPECT_FALSE(white_area.intersects(board.black));
                    EXPECT_FALSE(black_area.intersects(white_area));
                    EXPECT_TRUE(and_not(black_area, geometry.board_mask).empty());
                    nonempty += !black_area.empty();
                    ++total;
                }
            }
        });
    }
    // 6 sizes, 5 mixes and 12 trials make 360 boards, so more than 72 black areas must be
    // non-empty.
    EXPECT_GT(nonempty * 5, total) << nonempty << " of " << total;
}
