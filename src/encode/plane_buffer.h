// The spatial input of the network: 18 planes of width * height values, plane after
// plane, each row after row, so that point index i of plane p is entry p * area + i.
// Every entry is 0.0 or 1.0 and only ever becomes 1.0: a plane is written by marking
// points, never cleared. The entries are held as bits; Python receives them as floats.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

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

class PlaneBuffer {
public:
    PlaneBuffer(unsigned width, unsigned height)
        : width_(width), height_(height), area_(width * height), size_(SPATIAL_INPUT_PLANES * width * height) {
        QUOVEL_CHECK(area_ <= MAX_BOARD_SIZE * MAX_BOARD_SIZE, "plane buffer for " + std::to_string(area_) + " points");
    }

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    unsigned area() const { return area_; }
    // The number of entries, 18 * area.
    size_t size() const { return size_; }

    // Sets the entry to 1.0; an index past the end is an internal error.
    void mark(size_t index) {
        if (index >= size_) [[unlikely]] fail_index(unsigned(size_), unsigned(index));
        bits_[index / 64] |= uint64_t{1} << (index % 64);
    }
    // Marks entry base + i for every set bit i of `words`.
    template <size_t N>
    void mark_words(size_t base, const std::array<uint64_t, N>& words) {
        size_t top = 0;
        for (size_t k = N; k-- > 0;)
            if (words[k] != 0) {
                top = base + 64 * k + 63 - size_t(std::countl_zero(words[k]));
                break;
            }
        if (top >= size_) [[unlikely]] fail_index(unsigned(size_), unsigned(top));
        const size_t first = base / 64, shift = base % 64;
        for (size_t k = 0; k < N; ++k) {
            if (words[k] == 0) continue;
            bits_[first + k] |= words[k] << shift;
            if (shift != 0 && (words[k] >> (64 - shift)) != 0) bits_[first + k + 1] |= words[k] >> (64 - shift);
        }
    }
    float at(size_t index) const {
        if (index >= size_) [[unlikely]] fail_index(unsigned(size_), unsigned(index));
        return (bits_[index / 64] >> (index % 64)) & 1 ? 1.0f : 0.0f;
    }
    // Calls visit(index) for every entry that holds 1.0, in ascending index.
    template <typename Visit>
    void for_each_one(Visit&& visit) const {
        for (size_t k = 0; k < bits_.size(); ++k)
            for (uint64_t w = bits_[k]; w != 0; w &= w - 1) visit(k * 64 + size_t(std::countr_zero(w)));
    }

private:
    unsigned width_, height_, area_;
    size_t size_;
    std::array<uint64_t, SPATIAL_INPUT_PLANES * MAX_BOARD_SIZE * MAX_BOARD_SIZE / 64> bits_{};
};

// Marks plane `plane` at every point of `points`, a word at a time.
template <unsigned NW>
void set_plane_bits(PlaneBuffer& buffer, unsigned plane, const Bitboard<NW>& points) {
    buffer.mark_words(size_t(plane) * buffer.area(), points.words);
}

inline void set_plane_point(PlaneBuffer& buffer, unsigned plane, Position p) {
    buffer.mark(size_t(plane) * buffer.area() + size_t(p.row) * buffer.width() + p.col);
}

}  // namespace quovel
