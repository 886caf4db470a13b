/*
 * Tests for area scoring. Each side's score is its stones plus the empty regions that touch only
 * its stones, and komi is added to White. Table cases on a 9x9 board cover empty boards, split
 * areas, a dead stone and negative komi. Further tests cover a full board, float32 rounding,
 * non-finite komi and every board word count, and decide_outcome turns a ScorePair into a
 * GameOutcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "all_word_counts.h"
#include "score.h"

using namespace quovel;

namespace {

// Stones given as (col, row) on a 9x9 board.
struct Stone {
    unsigned col, row;
};

// Builds a 9x9 board with points indexed row * 9 + col, so (4, 4) is point 40.
Board<2> board9(std::vector<Stone> black, std::vector<Stone> white) {
    auto b = Board<2>::create(9, 9);
    for (Stone s : black) b.black.set(s.row * 9 + s.col);
    for (Stone s : white) b.white.set(s.row * 9 + s.col);
    return b;
}

std::vector<Stone> column(unsigned col) {
    std::vector<Stone> out;
    for (unsigned row = 0; row < 9; ++row) out.push_back({col, row});
    return out;
}

std::vector<Stone> plus(std::vector<Stone> a, Stone s) {
    a.push_back(s);
    return a;
}

}  // namespace

TEST(Score, NineByNineAreas) {
    struct Case {
        const char* name;
        Board<2> board;
        float komi;
        double black, white;
    };
    // For "columns 3 and 5", Black owns columns 0-3 (36) and White owns columns 5-8 (36 + 7.5 =
    // 43.5), while column 4 touches both. Adding a white stone at (0, 0) makes columns 0-2 touch
    // both colours, so Black keeps only its 9 stones and White gets 37 + 7.5.
    const Case cases[] = {
        {"empty", board9({}, {}), 7.5f, 0, 7.5},
        {"empty, komi 0", board9({}, {}), 0.0f, 0, 0},
        {"one black stone owns the board", board9({{4, 4}}, {}), 7.5f, 81, 7.5},
        {"region touching both counts for nobody", board9({{4, 4}}, {{0, 0}}), 7.5f, 1, 8.5},
        {"columns 3 and 5", board9(column(3), column(5)), 7.5f, 36, 43.5},
        {"dead white stone in black's area", board9(column(3), plus(column(5), {0, 0})), 7.5f, 9, 44.5},
        {"negative komi", board9(column(3), column(5)), -7.5f, 36, 28.5},
    };
    const auto geometry = BoardGeometry<2>::create(9, 9);
    for (const Case& c : cases) {
        const ScorePair s = score_board(c.board, geometry, c.komi);
        EXPECT_EQ(s.black_score, c.black) << c.name;
        EXPECT_EQ(s.white_score, c.white) << c.name;
    }
}

TEST(Score, FullBoardCountsStonesOnly) {
    auto b = Board<1>::create(4, 4);
    // Odd indices are black and even ones white, so each side has 8 stones and no empty points are
    // left.
    for (unsigned i = 0; i < 16; ++i) (i % 2 ? b.black : b.white).set(i);
    const ScorePair s = score_board(b, BoardGeometry<1>::create(4, 4), 7.5f);
    EXPECT_EQ(s.black_score, 8.0f);
    EXPECT_EQ(s.white_score, 15.5f);
}

// Komi is added to the stone count first, in float32: (8 + 1/3) + 8 lands halfway
// between two floats and rounds to even. Any other order or width gives one ulp more.
TEST(Score, KomiIsAddedFirstInSinglePrecision) {
    auto b = Board<1>::create(4, 4);
    // White fills points 0-7 and the other 8 empty points touch only white, so White's stones,
    // then komi, then 8 points of area are summed.
    for (unsigned i = 0; i < 8; ++i) b.white.set(i);
    const float komi = 1.0f / 3.0f;
    ASSERT_EQ(double(komi), 0.3333333432674408);
    const ScorePair s = score_board(b, BoardGeometry<1>::create(4, 4), komi);
    EXPECT_EQ(s.black_score, 0.0f);
    EXPECT_EQ(double(s.white_score), 16.333332061767578);
}

// A NaN or infinite komi reaches only White's score, and Black's 36 is unchanged.
TEST(Score, NonFiniteKomi) {
    const auto geometry = BoardGeometry<2>::create(9, 9);
    const auto board = board9(column(3), column(5));
    const ScorePair nan = score_board(board, geometry, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan.black_score, 36.0f);
    EXPECT_TRUE(std::isnan(nan.white_score));
    const ScorePair inf = score_board(board, geometry, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(inf.black_score, 36.0f);
    EXPECT_EQ(inf.white_score, -std::numeric_limits<float>::infinity());
}

// Flood fills cross word boundaries: one stone in the last point owns the whole board.
TEST(Score, EveryWordCount) {
    for_each_word_count([](auto wc) {
        constexpr unsigned NW = decltype(wc)::value;
        // size_for_words gives a board size that needs NW words; an empty board touches no stone,
        // so only komi is scored.
        const auto [w, h] = size_for_words(NW);
        const auto geometry = BoardGeometry<NW>::create(uint8_t(w), uint8_t(h));
        auto board = Board<NW>::create(uint8_t(w), uint8_t(h));
        ScorePair s = score_board(board, geometry, 6.5f);
        EXPECT_EQ(s.black_score, 0.0f) << NW;
        EXPECT_EQ(s.white_score, 6.5f) << NW;
        // The single white stone at the last index borders one region covering every other point,
        // so White is credited with the whole board.
        board.white.set(w * h - 1);
        s = score_board(board, geometry, 6.5f);
        EXPECT_EQ(s.black_score, 0.0f) << NW;
        EXPECT_EQ(s.white_score, float(w * h) + 6.5f) << NW;
    });
}

TEST(Score, DecideOutcome) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        ScorePair score;
        GameOutcome expected;
    };
    // A -0.0 score compares equal to 0 and gives a draw, and a NaN on either side makes no
    // comparison true, so it also gives a draw.
    const Case cases[] = {
        {{0, 7.5f}, GameOutcome::WhiteWin},
        {{0, 0}, GameOutcome::Draw},
        {{0, -0.5f}, GameOutcome::BlackWin},
        {{0, -0.0f}, GameOutcome::Draw},
        {{0, nan}, GameOutcome::Draw},
        {{nan, 0}, GameOutcome::Draw},
        {{81, 7.5f}, GameOutcome::BlackWin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decide_outcome(c.score), c.expected) << c.score.black_score << " " << c.score.white_score;
}
