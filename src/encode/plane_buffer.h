// The spatial input of the network: 18 planes of width * height floats, plane after
// plane, each row after row, so that point index i of plane p is entry p * area + i.
// Entries only ever become 1.0: a plane is written by marking points, never cleared.
#pragma once

#include <cstddef>
#include <vector>

#include "bitboard.h"
#include "position.h"

namespace quovel {

inline constexpr unsigned SPATIAL_INPUT_PLANES = 18;

inline constexpr unsigned PLANE_ON_BOARD = 0;
inline constexpr unsigned PLANE_OWN_STONES = 1;
inline constexpr unsigned PLANE_OPPONENT_STONES = 2;
inline constexpr unsigned PLANE_ONE_LIBERTY = 3;
inline constexpr unsigned PLANE_TWO_LIBERTIES = 4;
inline constexpr unsigned PLANE_THREE_PLUS_LIBERTIES = 5;
inline constexpr unsigned PLANE_KO_BANNED = 6;
inline constexpr unsigned PLANE_RECENT_MOVE_1 = 7;  // then 8 to 11 for the 2nd to 5th most recent
inline constexpr unsigned PLANE_LADDERED_STONES_0 = 12;
inline constexpr unsigned PLANE_LADDERED_STONES_1 = 13;
inline constexpr unsigned PLANE_LADDERED_STONES_2 = 14;
inline constexpr unsigned PLANE_LADDER_CAPTURE_MOVES = 15;
inline constexpr unsigned PLANE_OWN_PASS_ALIVE = 16;
inline constexpr unsigned PLANE_OPPONENT_PASS_ALIVE = 17;

inline constexpr unsigned RECENT_MOVES = 5;

struct PlaneBuffer {
    std::vector<float> values;  // SPATIAL_INPUT_PLANES * area entries, all 0.0 at the start
    unsigned area = 0;
    unsigned width = 0;
    unsigned height = 0;

    PlaneBuffer(unsigned width, unsigned height)
        : values(size_t(SPATIAL_INPUT_PLANES) * width * height, 0.0f),
          area(width * height),
          width(width),
          height(height) {}

    void mark(size_t index) {
        if (index >= values.size()) [[unlikely]] fail_index(unsigned(values.size()), unsigned(index));
        values[index] = 1.0f;
    }
};

template <unsigned NW>
void set_plane_bits(PlaneBuffer& buffer, unsigned plane, const Bitboard<NW>& points) {
    const size_t base = size_t(plane) * buffer.area;
    points.for_each([&](unsigned i) { buffer.mark(base + i); });
}

inline void set_plane_point(PlaneBuffer& buffer, unsigned plane, Position p) {
    buffer.mark(size_t(plane) * buffer.area + size_t(p.row) * buffer.width + p.col);
}

}  // namespace quovel
