// Plane 6: the points where the side to move may not place because of ko or superko.
//
// The ko point is read from the game. With superko on, a copy of the position without
// superko (and without history, ko point or end) is asked about every empty point that
// the game refuses: what the copy accepts only the repetition rule forbids, or, in a
// finished game, only the end does. The game's own answers come from its bulk listing
// of legal placements, which agrees with its move-by-move test.
#pragma once

#include "encode/plane_buffer.h"
#include "game.h"

namespace quovel {

template <unsigned NW>
void write_ko_plane(const Game<NW>& game, const BoardGeometry<NW>& geometry, PlaneBuffer& buffer) {
    auto candidates = and_not(geometry.board_mask, game.board.black | game.board.white);
    if (game.ko_point) {
        set_plane_point(buffer, PLANE_KO_BANNED, *game.ko_point);
        candidates.clear(game.ko_point->index(game.board.width));
    }
    if (!game.superko) return;
    const Game<NW> copy = clone_with_superko(game, false);
    const auto refused = and_not(candidates, game.legal_placements());
    refused.for_each([&](unsigned i) {
        const Position p = Position::from_index(i, game.board.width);
        if (copy.is_legal_move(Move::place(p))) set_plane_point(buffer, PLANE_KO_BANNED, p);
    });
}

}  // namespace quovel
