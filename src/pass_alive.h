// The pass-alive area of one player: the groups that live even if the player passes
// from now on, and the empty regions that serve them as eyes (Benson's unconditional
// life, over regions of empty points only).
//
// Eye candidates are the maximal empty regions bordered by no opposing stone. A region
// counts for a group (the group is vital to it) when every point of the region is one of
// the group's liberties; a region that counts for no group is dropped. Then, until
// nothing changes: a region next to a group that lost its flag stops being healthy, and
// a group with fewer than two healthy regions that count for it loses its flag.
//
// Both kinds of flag are kept as sets of points where that lets one word-wise operation
// stand for a loop over lists: the dead groups' stones, and the points of the regions
// still healthy. A region is healthy exactly when its lowest point is in that set, and it
// touches a dead group exactly when it meets the neighbours of the dead stones. Nothing
// is allocated besides the group list: a region has at most four vital groups (all touch
// its lowest point), and groups and regions are each at most half the board's points
// because no two of them touch.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "bitboard.h"
#include "board.h"
#include "groups.h"
#include "player.h"

namespace quovel {

// `groups` must be collect_groups(board, geometry, player).
template <unsigned NW>
Bitboard<NW> pass_alive_area(const Board<NW>& board, const BoardGeometry<NW>& geometry, Player player,
                             const std::vector<GroupInfo<NW>>& groups) {
    if (groups.empty()) return {};
    const Bitboard<NW>& own = is_black(player) ? board.black : board.white;
    const Bitboard<NW>& opposing = is_black(player) ? board.white : board.black;
    const Bitboard<NW> empty = and_not(geometry.board_mask, board.black | board.white);

    // No two groups (or regions) touch, so picking one point of each gives points no two
    // of which are adjacent: at most half the board, rounded up.
    constexpr unsigned max_items = 32 * NW;
    const unsigned group_count = unsigned(groups.size());
    QUOVEL_CHECK(group_count <= max_items, "too many groups: " + std::to_string(group_count));

    struct EmptyRegion {
        uint16_t lowest;
        uint8_t vital_count;
        std::array<uint16_t, 4> vital_groups;  // ascending
    };
    std::array<EmptyRegion, max_items> regions;  // only the first region_count are set
    unsigned region_count = 0;
    Bitboard<NW> healthy;

    // Every empty region that touches an opposing stone, found by one fill from all of
    // them at once. What is left borders own stones only: the board is connected and
    // holds at least one own stone.
    Bitboard<NW> remaining = and_not(empty, flood_fill(geometry.neighbors(opposing), empty, geometry));
    while (auto lowest = remaining.lowest_index()) {
        const Bitboard<NW> region = flood_fill(Bitboard<NW>::single(*lowest), empty, geometry);
        remaining.remove(region);
        EmptyRegion r;
        r.lowest = uint16_t(*lowest);
        r.vital_count = 0;
        for (unsigned g = 0; g < group_count; ++g) {
            const Bitboard<NW>& liberties = groups[g].liberties;
            if (!liberties.get(*lowest) || !and_not(region, liberties).empty()) continue;
            QUOVEL_CHECK(r.vital_count < r.vital_groups.size(), "region with more than four vital groups");
            r.vital_groups[r.vital_count++] = uint16_t(g);
        }
        if (r.vital_count == 0) continue;
        QUOVEL_CHECK(region_count < max_items, "too many regions: " + std::to_string(region_count));
        regions[region_count++] = r;
        healthy |= region;
    }
    if (region_count == 0) return {};

    std::array<uint8_t, max_items> alive;
    std::array<uint16_t, max_items> healthy_vital;
    std::fill_n(alive.begin(), group_count, uint8_t{1});
    Bitboard<NW> dead;
    for (;;) {
        // Regions first: each region next to a dead stone goes, whole, in one fill.
        const Bitboard<NW> lost = flood_fill(geometry.neighbors(dead), healthy, geometry);
        bool changed = !lost.empty();
        healthy.remove(lost);

        std::fill_n(healthy_vital.begin(), group_count, uint16_t{0});
        for (unsigned k = 0; k < region_count; ++k) {
            const EmptyRegion& r = regions[k];
            if (!healthy.get(r.lowest)) continue;
            for (unsigned v = 0; v < r.vital_count; ++v) ++healthy_vital[r.vital_groups[v]];
        }
        for (unsigned g = 0; g < group_count; ++g) {
            if (alive[g] == 0 || healthy_vital[g] >= 2) continue;
            alive[g] = 0;
            dead |= groups[g].stones;
            changed = true;
        }
        if (!changed) break;
    }
    return and_not(own, dead) | healthy;
}

template <unsigned NW>
Bitboard<NW> pass_alive_area(const Board<NW>& board, const BoardGeometry<NW>& geometry, Player player) {
    return pass_alive_area(board, geometry, player, collect_groups(board, geometry, player));
}

}  // namespace quovel
