// The 18 spatial input planes of a game, seen from the side to move at the start of
// the call (see plane_buffer.h for the layout).
//
// The game is only read: the ladder planes of earlier positions take the moves back on
// a copy.
#pragma once

#include <vector>

#include "encode/ko_plane.h"
#include "encode/ladder_planes.h"
#include "encode/plane_buffer.h"
#include "game.h"
#include "groups.h"
#include "pass_alive.h"

namespace quovel {

template <unsigned NW>
PlaneBuffer encode_spatial_planes(const Game<NW>& game) {
    PlaneBuffer buffer(game.board.width, game.board.height);
    const BoardGeometry<NW>& geometry = game.geometry;
    const Player me = game.turn;
    const Player them = opponent(me);

    set_plane_bits(buffer, PLANE_ON_BOARD, geometry.board_mask);

    // Stones by owner and by the liberty count of their group; no liberty counts with
    // three or more.
    auto black_groups = collect_groups(game.board, geometry, Player::Black);
    auto white_groups = collect_groups(game.board, geometry, Player::White);
    Bitboard<NW> by_liberties[3];
    for (const auto* groups : {&black_groups, &white_groups})
        for (const GroupInfo<NW>& group : *groups) {
            const unsigned n = group.liberty_count();
            by_liberties[n == 1 ? 0 : n == 2 ? 1 : 2] |= group.stones;
        }
    set_plane_bits(buffer, PLANE_OWN_STONES, is_black(me) ? game.board.black : game.board.white);
    set_plane_bits(buffer, PLANE_OPPONENT_STONES, is_black(me) ? game.board.white : game.board.black);
    set_plane_bits(buffer, PLANE_ONE_LIBERTY, by_liberties[0]);
    set_plane_bits(buffer, PLANE_TWO_LIBERTIES, by_liberties[1]);
    set_plane_bits(buffer, PLANE_THREE_PLUS_LIBERTIES, by_liberties[2]);

    write_ko_plane(game, geometry, is_black(me) ? black_groups : white_groups,
                   is_black(me) ? white_groups : black_groups, buffer);

    const size_t moves = game.history.size();
    for (unsigned k = 0; k < RECENT_MOVES && k < moves; ++k) {
        const Move& m = game.history[moves - 1 - k].move;
        if (!m.is_pass()) set_plane_point(buffer, PLANE_RECENT_MOVE_1 + k, m.position);
    }

    write_ladder_planes(game, is_black(me) ? white_groups : black_groups, buffer);

    set_plane_bits(buffer, PLANE_OWN_PASS_ALIVE,
                   pass_alive_area(game.board, geometry, me, is_black(me) ? black_groups : white_groups));
    set_plane_bits(buffer, PLANE_OPPONENT_PASS_ALIVE,
                   pass_alive_area(game.board, geometry, them, is_black(me) ? white_groups : black_groups));
    return buffer;
}

}  // namespace quovel
