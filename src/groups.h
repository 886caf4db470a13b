// Stone groups of one colour with their liberties.
//
// Groups come out in ascending order of their lowest point, because every seed is the
// lowest stone not yet grouped; the list needs no sorting. Only the stones are read:
// the side to move, the ko point and the history play no part.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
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
    // One allocation: no more groups than stones, nor than half the points rounded up,
    // since no two groups touch.
    groups.reserve(std::min(own.count_ones(), (unsigned(geometry.area) + 1) / 2));
    // Each group is walked point by point from its lowest stone: groups are mostly
    // small, and one walk finds the stones and the liberties together.
    Bitboard<NW> remaining = own;
    std::array<uint16_t, 64 * NW> pending;
    while (auto seed = remaining.lowest_index()) {
        GroupInfo<NW>& group = groups.emplace_back(GroupInfo<NW>{{}, {}, player});
        unsigned count = 0;
        pending[count++] = uint16_t(*seed);
        remaining.clear(*seed);
        group.stones.set(*seed);
        while (count > 0) {
            geometry.for_each_neighbor(pending[--count], [&](unsigned q) {
                // q < area <= 64 * NW: the word exists.
                const unsigned w = q / 64;
                const uint64_t bit = uint64_t{1} << (q % 64);
                if (remaining.words[w] & bit) {
                    remaining.words[w] &= ~bit;
                    group.stones.words[w] |= bit;
                    pending[count++] = uint16_t(q);
                } else if (empty.words[w] & bit) {
                    group.liberties.words[w] |= bit;
                }
            });
        }
    }
    return groups;
}

}  // namespace quovel
