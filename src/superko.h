// Situational superko for capturing placements: would the position a placement leaves,
// with the opponent to move, repeat one the game has reached?
#pragma once

#include "bitboard.h"
#include "board.h"
#include "player.h"
#include "position_hash.h"
#include "position_history.h"

namespace quovel {

// The board a placement leaves: the stone in the placer's colour, then every opponent
// group touching it without an empty neighbour removed, lowest point first. The placer's
// own stones are never removed (suicide is refused before anyone asks). `point` must be
// on the board and empty.
template <unsigned NW>
constexpr Board<NW> board_after_placement(const Board<NW>& board, const BoardGeometry<NW>& geometry,
                                          unsigned point, Player placer) {
    Board<NW> after = board;
    const Bitboard<NW> stone = Bitboard<NW>::single(point);
    Bitboard<NW>& own = is_black(placer) ? after.black : after.white;
    Bitboard<NW>& theirs = is_black(placer) ? after.white : after.black;
    own |= stone;
    Bitboard<NW> candidates = geometry.neighbors(stone) & theirs;
    while (auto seed = candidates.lowest_index()) {
        const Bitboard<NW> group = flood_fill(Bitboard<NW>::single(*seed), theirs, geometry);
        candidates.remove(group);
        const Bitboard<NW> empty = and_not(geometry.board_mask, after.black | after.white);
        if (!geometry.neighbors(group).intersects(empty)) {
            after.black.remove(group);
            after.white.remove(group);
        }
    }
    return after;
}

// True when the placement would recreate a position held in history. nullptr means the
// game keeps no history (superko off): never a repetition. Allocates nothing.
template <unsigned NW>
bool would_repeat_position(const Board<NW>& board, const BoardGeometry<NW>& geometry,
                           unsigned point, Player placer, const PositionHistory* history) {
    if (history == nullptr || history->empty()) return false;
    const Board<NW> after = board_after_placement(board, geometry, point, placer);
    return history->contains(compute_position_hash(after, opponent(placer)));
}

}  // namespace quovel
