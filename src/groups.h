// Stone groups of one colour with their liberties.
//
// Groups come out in ascending order of their lowest point, because every seed is the
// lowest stone not yet grouped; the list needs no sorting. Only the stones are read:
// the side to move, the ko point and the history play no part.
#pragma once

#include <vector>

#include "bitboard.h"
#include "board.h"
#include "player.h"

namespace quovel {

// One group of one position; a snapshot that is not updated when moves are played.
template <unsigned NW>
struct GroupInfo {
    Bitboard<NW> stones;
    Bitboard<NW> liberties;  // empty on-board points next to the group, possibly none
    Player color = Player::Black;

    unsigned liberty_count() const { return liberties.count_ones(); }
    friend bool operator==(const GroupInfo&, const GroupInfo&) = default;
};

// The groups of `player` (Black for 1, White for any other value), each tagged with
// `player` as given. `geometry` must be the one of the board's size.
template <unsigned NW>
std::vector<GroupInfo<NW>> collect_groups(const Board<NW>& board, const BoardGeometry<NW>& geometry,
                                          Player player) {
    const Bitboard<NW>& own = is_black(player) ? board.black : board.white;
    std::vector<GroupInfo<NW>> groups;
    if (own.empty()) return groups;
    const Bitboard<NW> empty = and_not(and_not(geometry.board_mask, board.black), board.white);
    Bitboard<NW> remaining = own;
    while (auto seed = remaining.lowest_index()) {
        // Grow a whole ring per step; the last ring's neighbour set gives the liberties.
        Bitboard<NW> stones = Bitboard<NW>::single(*seed);
        Bitboard<NW> around;
        for (;;) {
            around = geometry.neighbors(stones);
            const Bitboard<NW> grown = own & (stones | around);
            if (grown == stones) break;
            stones = grown;
        }
        if (groups.size() == groups.capacity()) groups.reserve(groups.empty() ? 4 : 2 * groups.capacity());
        groups.push_back(GroupInfo<NW>{stones, around & empty, player});
        remaining.remove(stones);
    }
    return groups;
}

}  // namespace quovel
