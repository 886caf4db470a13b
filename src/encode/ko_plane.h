// Plane 6: the points where the side to move may not place because of ko or superko.
//
// The ko point is read from the game. With superko on, the other marks are the empty
// points that the game refuses and a copy of its position without superko (and without
// history, ko point or end) accepts. In a game that is not over, the game and the copy
// differ only on placements that capture, since a capture is never suicide and the
// copy accepts every capture: so only the liberties of the opponent's groups in atari
// are asked, and the copy is not needed. A finished game refuses everything, and the
// copy's own listing of legal points gives the marks.
//
// The copy's set-up also rejects a group without liberties, which only an edited board
// holds; that is an internal error, raised by building the copy.
#pragma once

#include <vector>

#include "encode/plane_buffer.h"
#include "game.h"
#include "groups.h"

namespace quovel {

// `own` and `opposing` are the groups of the side to move and of its opponent.
template <unsigned NW>
void write_ko_plane(const Game<NW>& game, const BoardGeometry<NW>& geometry, const std::vector<GroupInfo<NW>>& own,
                    const std::vector<GroupInfo<NW>>& opposing, PlaneBuffer& buffer) {
    auto candidates = and_not(geometry.board_mask, game.board.black | game.board.white);
    if (game.ko_point) {
        set_plane_point(buffer, PLANE_KO_BANNED, *game.ko_point);
        candidates.clear(game.ko_point->index(game.board.width));
    }
    if (!game.superko) return;

    bool breathless = false;
    Bitboard<NW> captures;
    for (const auto* groups : {&own, &opposing})
        for (const GroupInfo<NW>& group : *groups) {
            const unsigned n = group.liberty_count();
            breathless |= n == 0;
            if (n == 1 && groups == &opposing) captures |= group.liberties;
        }
    if (breathless || game.is_over) {
        const Game<NW> copy = clone_with_superko(game, false);
        set_plane_bits(buffer, PLANE_KO_BANNED, candidates & copy.legal_placements());  // the game refuses all
        return;
    }
    // A capture is never suicide: the game refuses it exactly when the position it leaves,
    // with the opponent to move, has been reached before.
    (captures & candidates).for_each([&](unsigned i) {
        if (game.check_superko(i, game.turn))
            set_plane_point(buffer, PLANE_KO_BANNED, Position::from_index(i, game.board.width));
    });
}

}  // namespace quovel
