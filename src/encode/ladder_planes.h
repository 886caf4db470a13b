// The ladder marks of the network input: the groups of the player not to move that the
// side to move can capture in a ladder, now and one and two moves earlier, and the
// points where such a capture starts now.
//
// The earlier positions are read on a copy of the game with the moves taken back, so
// the game itself is never changed; edits made with set_piece since those moves stay on
// the copy's board, as they would on the game after the same take-backs.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "bitboard.h"
#include "encode/ladder.h"
#include "encode/plane_buffer.h"
#include "game.h"
#include "groups.h"

namespace quovel {

inline constexpr size_t LADDER_HISTORY_DEPTH = 2;

template <unsigned NW>
struct LadderMarks {
    // Index t: the position t moves back.
    std::array<Bitboard<NW>, LADDER_HISTORY_DEPTH + 1> laddered_stones;
    Bitboard<NW> capture_moves;  // in the current position
};

namespace ladder {

// The stones of every group of the player not to move with one or two liberties that a
// placement on one of its liberties captures in a ladder. With `capture_moves`, every
// capturing liberty is added to it; without, a group is settled at its first. `groups`
// are the groups of the player not to move.
template <unsigned NW>
Bitboard<NW> laddered_stones(const Game<NW>& game, const std::vector<GroupInfo<NW>>& groups,
                             Bitboard<NW>* capture_moves) {
    Bitboard<NW> stones;
    if (groups.empty()) return stones;
    const LadderReader<NW> reader(game);
    for (const auto& group : groups) {
        const unsigned liberty_count = group.liberties.count_ones();
        if (liberty_count != 1 && liberty_count != 2) continue;
        bool caught = false;
        auto liberties = group.liberties;
        while (auto point = liberties.lowest_index()) {
            liberties.clear(*point);
            if (!reader.captures_group(group, *point, LADDER_SEARCH_DEPTH)) continue;
            caught = true;
            if (!capture_moves) break;
            capture_moves->set(*point);
        }
        if (caught) stones |= group.stones;
    }
    return stones;
}

}  // namespace ladder

// `opposing` are the groups of the player not to move.
template <unsigned NW>
LadderMarks<NW> ladder_marks(const Game<NW>& game, const std::vector<GroupInfo<NW>>& opposing) {
    LadderMarks<NW> marks;
    marks.laddered_stones[0] = ladder::laddered_stones(game, opposing, &marks.capture_moves);
    const size_t back = std::min(game.history.size(), LADDER_HISTORY_DEPTH);
    if (back == 0) return marks;
    Game<NW> earlier = game.clone();
    for (size_t t = 1; t <= back; ++t) {
        earlier.unmake_move();
        marks.laddered_stones[t] = ladder::laddered_stones<NW>(
            earlier, collect_groups(earlier.board, earlier.geometry, opponent(earlier.turn)), nullptr);
    }
    return marks;
}

// Planes 12 to 15; `opposing` are the groups of the player not to move.
template <unsigned NW>
void write_ladder_planes(const Game<NW>& game, const std::vector<GroupInfo<NW>>& opposing, PlaneBuffer& buffer) {
    const LadderMarks<NW> marks = ladder_marks(game, opposing);
    for (unsigned t = 0; t <= LADDER_HISTORY_DEPTH; ++t)
        set_plane_bits(buffer, PLANE_LADDERED_STONES_0 + t, marks.laddered_stones[t]);
    set_plane_bits(buffer, PLANE_LADDER_CAPTURE_MOVES, marks.capture_moves);
}

}  // namespace quovel
