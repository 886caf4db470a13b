// Area scoring: stones plus the empty regions bordered by one colour only, komi in
// White's score. No dead-stone removal and no seki rule: a region touching both
// colours counts for nobody.
#pragma once

#include "bitboard.h"
#include "board.h"
#include "outcome.h"

namespace quovel {

struct ScorePair {
    float black_score = 0;
    float white_score = 0;
};

// The float32 additions run in a fixed order, komi first and then the regions in
// ascending order of their lowest point, because fractional komis show the rounding in
// the last bit and the scores are compared bit for bit.
template <unsigned NW>
constexpr ScorePair score_board(const Board<NW>& board, const BoardGeometry<NW>& geometry, float komi) {
    ScorePair score;
    score.black_score = float(board.black.count_ones());
    score.white_score = float(board.white.count_ones());
    score.white_score += komi;

    const Bitboard<NW> empty = and_not(geometry.board_mask, board.black | board.white);
    Bitboard<NW> remaining = empty;
    while (auto seed = remaining.lowest_index()) {
        const Bitboard<NW> region = flood_fill(Bitboard<NW>::single(*seed), empty, geometry);
        const Bitboard<NW> border = geometry.neighbors(region);
        const bool touches_black = border.intersects(board.black);
        const bool touches_white = border.intersects(board.white);
        if (touches_black != touches_white) {
            float& owner = touches_black ? score.black_score : score.white_score;
            owner += float(region.count_ones());
        }
        remaining.remove(region);
    }
    return score;
}

// Ordered comparisons: equal scores and any NaN give a draw.
constexpr GameOutcome decide_outcome(ScorePair score) {
    if (score.black_score > score.white_score) return GameOutcome::BlackWin;
    if (score.white_score > score.black_score) return GameOutcome::WhiteWin;
    return GameOutcome::Draw;
}

}  // namespace quovel
