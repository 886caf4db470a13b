/*
 * Checks collect_groups, which splits one colour's stones into four-connected groups, each with
 * its empty neighbouring points as liberties. Hand-drawn diagrams cover edge cases such as row
 * ends and a full board. Random boards at several sizes and word counts are compared with a
 * point-by-point search over NaiveBoard. describe turns each group's bitboards into sorted index
 * sets and checks its colour tag, so a failure prints plain point lists through PrintTo.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "diagram.h"
#include "groups.h"
#include "naive_board.h"
#include "word_variants.h"

using namespace quovel;
using namespace quovel::test_support;

namespace {

struct ExpectedGroup {
    std::set<unsigned> stones, liberties;
    friend bool operator==(const ExpectedGroup&, const ExpectedGroup&) = default;
};

// gtest finds this overload by name, so failing comparisons print stones and liberties instead of
// raw bytes.
void PrintTo(const ExpectedGroup& g, std::ostream* os) {
    *os << "{stones";
    for (unsigned i : g.stones) *os << ' ' << i;
    *os << " / liberties";
    for (unsigned i : g.liberties) *os << ' ' << i;
    *os << '}';
}

template <unsigned NW>
std::vector<ExpectedGroup> describe(const std::vector<GroupInfo<NW>>& groups, Player player) {
    std::vector<ExpectedGroup> out;
    for (const auto& g : groups) {
        EXPECT_EQ(g.color, player);
        out.push_back({points_of(g.stones), points_of(g.liberties)});
    }
    return out;
}

struct Case {
    const char* name;
    Diagram board;
    Player player;
    std::vector<ExpectedGroup> groups;
};

}  // namespace

TEST(Groups, DiagramCases) {
    // The last string of a diagram is row 0; index = row * width + col, so in ".B..", "B..." at
    // the bottom, B sits at 5 and 0.
    const Case cases[] = {
        {"colour without stones", {"....", ".B..", "....", "B..."}, Player::White, {}},
        {"diagonal stones stay apart and share liberties",
         {"....", "....", ".B..", "B..."},
         Player::Black,
         {{{0}, {1, 4}}, {{5}, {1, 4, 6, 9}}}},
        {"no link across a row end", {"....", "....", "B...", "...B"}, Player::Black, {{{3}, {2, 7}}, {{4}, {0, 5, 8}}}},
        {"no liberty across a row end", {"....", "....", "W...", "...B"}, Player::Black, {{{3}, {2, 7}}}},
        {"the group through the higher point comes first when its lowest point is lower",
         {".........", ".........", ".........", ".........", ".........", ".........", "..B......",
          "..B......", "..B.B...."},
         Player::Black,
         {{{2, 11, 20}, {1, 3, 10, 12, 19, 21, 29}}, {{4}, {3, 5, 13}}}},
        {"top row of a board that leaves its last word partly unused",
         {"BBBBBBBBB", ".........", ".........", ".........", ".........", ".........", ".........",
          ".........", "........."},
         Player::Black,
         {{{72, 73, 74, 75, 76, 77, 78, 79, 80}, {63, 64, 65, 66, 67, 68, 69, 70, 71}}}},
        {"full board, own colour", {"BBBB", "BBBB", "BBBB", "BBBB"}, Player::Black,
         {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}}}},
        {"full board, other colour", {"BBBB", "BBBB", "BBBB", "BBBB"}, Player::White, {}},
        {"a stone without liberties", {"....", "....", "W...", "BW.."}, Player::Black, {{{0}, {}}}},
        {"white groups with a shared liberty", {"....", "....", "W...", "BW.."}, Player::White,
         {{{1}, {2, 5}}, {{4}, {5, 8}}}},
    };
    for (const Case& c : cases) {
        with_diagram(c.board, [&](const auto& board, const auto& geometry) {
            EXPECT_EQ(describe(collect_groups(board, geometry, c.player), c.player), c.groups) << c.name;
        });
    }
}

// Any value other than Black selects the white stones, and the groups carry that value unchanged.
TEST(Groups, AnyPlayerValueOtherThanBlackSelectsWhiteAndIsKept) {
    const Player odd = Player(int8_t(5));
    with_diagram({"....", "....", "W...", "BW.."}, [&](const auto& board, const auto& geometry) {
        const auto groups = collect_groups(board, geometry, odd);
        ASSERT_EQ(groups.size(), 2u);
        for (const auto& g : groups) EXPECT_EQ(int(g.color), 5);
        EXPECT_EQ(groups[0].stones, collect_groups(board, geometry, Player::White)[0].stones);
    });
}

// Every colour's groups partition its stones, come in ascending order of lowest point,
// and have exactly the empty neighbours as liberties.
TEST(Groups, RandomPositionsMatchPointByPointSearch) {
    // A fixed seed makes every run draw the same boards.
    std::mt19937_64 rng(20240611);
    const std::pair<unsigned, unsigned> sizes[] = {{4, 4}, {9, 9}, {19, 19}, {32, 32}, {5, 13}, {8, 8}, {31, 4}};
    const std::pair<double, double> mixes[] = {{0.3, 0.3}, {0.45, 0.45}, {0.6, 0.1}, {0.1, 0.05}};
    for (auto [width, height] : sizes) {
        // with_word_count turns the runtime word count into the compile-time NW carried by the
        // argument's type.
        with_word_count(words_for_area(width * height), [&](auto words) {
            constexpr unsigned NW = decltype(words)::value;
            const auto geometry = BoardGeometry<NW>::create(uint8_t(width), uint8_t(height));
            for (auto [black, white] : mixes) {
                for (int trial = 0; trial < 8; ++trial) {
                    const auto board = random_board<NW>(rng, width, height, black, white);
                    const NaiveBoard naive = naive_of(board);
                    for (Player player : {Player::Black, Player::White}) {
                        std::vector<ExpectedGroup> expected;
                        // NaiveBoard marks Black as 1 and White as -1.
                        for (const auto& stones : naive.components(is_black(player) ? 1 : -1))
                            expected.push_back({stones, naive.liberties(stones)});
                        EXPECT_EQ(describe(collect_groups(board, geometry, player), player), expected)
                            << width << "x" << height << "\n"
                            << to_string(board);
                    }
                }
            }
        });
    }
}
