// The ladder reading done the plain way, as a check on the fast one: every move is
// tested with is_legal_move and played with make_move on a fresh copy of the whole game,
// history and position history included.
#pragma once

#include <optional>
#include <vector>

#include "game.h"
#include "groups.h"

namespace quovel::test_support {

// Rebuilds the target group as it stands after a move. It keeps the target's points that still
// hold the target's colour and regrows the group by flood fill from the lowest-indexed one. The
// regrown group can also take in stones that have since joined it, such as a defender's extension.
// It returns nullopt when none of the target's stones are left, which the callers treat as a
// capture.
template <unsigned NW>
std::optional<GroupInfo<NW>> plain_surviving_group(const Game<NW>& game, const BoardGeometry<NW>& geometry,
                                                   const GroupInfo<NW>& target) {
    const auto& board = game.board;
    // Points of the old group that a capture has emptied drop out here.
    const auto left = (is_black(target.color) ? board.black : board.white) & target.stones;
    const auto lowest = left.lowest_index();
    if (!lowest) return std::nullopt;
    const Position p = Position::from_index(*lowest, board.width);
    // An index that falls outside width by height is treated like a captured group.
    if (p.col >= board.width || p.row >= board.height) return std::nullopt;
    const unsigned i = p.index(board.width);
    Player color;
    // The colour is read again from the board at that point rather than taken from the target.
    if (board.black.get(i)) color = Player::Black;
    else if (board.white.get(i)) color = Player::White;
    else return std::nullopt;
    const auto& stones = is_black(color) ? board.black : board.white;
    auto g = Bitboard<NW>::single(i);
    // Each pass adds the same-coloured neighbours of the group; the loop stops at the first pass
    // that adds nothing.
    for (;;) {
        const auto grown = stones & (g | geometry.neighbors(g));
        if (grown == g) break;
        g = grown;
    }
    const auto empty = and_not(geometry.board_mask, board.black | board.white);
    return GroupInfo<NW>{g, geometry.neighbors(g) & empty, color};
}

// The two readers call each other, so this one is declared before the attacker's side.
template <unsigned NW>
bool plain_defender_can_escape(const Game<NW>& game, const BoardGeometry<NW>& geometry,
                               const GroupInfo<NW>& target, size_t depth);

// The attacker is the side to move and plays attacker_move on a full copy of the game. The result
// is true when the target is taken at once, or when it is left with at most two liberties and the
// defender cannot escape within depth - 1. With depth 0 nothing is proven, so the result is false.
template <unsigned NW>
bool plain_is_ladder_capture(const Game<NW>& game, const GroupInfo<NW>& target, Move attacker_move, size_t depth) {
    if (depth == 0) return false;
    if (target.color == game.turn) return false;
    if (!game.is_legal_move(attacker_move)) return false;
    Game<NW> copy = game.clone();
    if (!copy.make_move(attacker_move)) return false;
    const auto geometry = BoardGeometry<NW>::create(copy.board.width, copy.board.height);
    const auto group = plain_surviving_group(copy, geometry, target);
    if (!group) return true;
    // Three or more liberties after the attacker's move means the ladder is broken.
    if (group->liberties.count_ones() > 2) return false;
    return !plain_defender_can_escape(copy, geometry, *group, depth - 1);
}

// The defender is the side to move and tries each of its legal defences. These are its own
// liberties plus the sole liberty of each adjacent opposing group in atari, where playing captures
// that group. A defence succeeds if it leaves more than two liberties or no attacking placement on
// a remaining liberty captures. Trace with depth 3: capture(3) calls escape(2), which tries
// capture(1) at reply_depth 1; capture(1) calls escape(0), which answers true, so capture(1) is
// false unless the stone falls at once.
template <unsigned NW>
bool plain_defender_can_escape(const Game<NW>& game, const BoardGeometry<NW>& geometry,
                               const GroupInfo<NW>& target, size_t depth) {
    // Running out of depth counts as an escape, so a ladder is only reported when it is read to
    // the end.
    if (depth == 0) return true;
    if (target.color != game.turn) return false;
    if (target.liberties.count_ones() > 2) return true;
    const auto& opposing = is_black(game.turn) ? game.board.white : game.board.black;
    const auto empty = and_not(geometry.board_mask, game.board.black | game.board.white);
    auto candidates = target.liberties;
    auto adjacent = geometry.neighbors(target.stones) & opposing;
    // Each flood fill removes a whole opposing group from adjacent, so every neighbouring group is
    // examined once.
    while (auto seed = adjacent.lowest_index()) {
        auto g = Bitboard<NW>::single(*seed);
        for (;;) {
            const auto grown = opposing & (g | geometry.neighbors(g));
            if (grown == g) break;
            g = grown;
        }
        adjacent.remove(g);
        const auto liberties = geometry.neighbors(g) & empty;
        if (liberties.count_ones() == 1) candidates |= liberties;
    }
    std::vector<Move> defences;
    candidates.for_each([&](unsigned i) {
        const Move m = Move::place(Position::from_index(i, game.board.width));
        if (game.is_legal_move(m)) defences.push_back(m);
    });
    // With no legal defence the target is lost.
    if (defences.empty()) return false;
    const size_t reply_depth = depth - 1;
    for (const Move& defence : defences) {
        Game<NW> copy = game.clone();
        if (!copy.make_move(defence)) continue;
        const auto copy_geometry = BoardGeometry<NW>::create(copy.board.width, copy.board.height);
        const auto group = plain_surviving_group(copy, copy_geometry, target);
        if (!group) continue;
        // Three or more liberties after the defence: the ladder is broken.
        if (group->liberties.count_ones() > 2) return true;
        bool refuted = false;
        // The defence fails if any attacker placement on one of the remaining liberties still
        // captures; once refuted is set, the rest of the liberties are skipped.
        group->liberties.for_each([&](unsigned l) {
            if (!refuted &&
                plain_is_ladder_capture(copy, *group, Move::place(Position::from_index(l, copy.board.width)),
                                        reply_depth))
                refuted = true;
        });
        if (!refuted) return true;
    }
    return false;
}

}  // namespace quovel::test_support
