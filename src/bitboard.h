// Bitboards over NW 64-bit words and the per-size geometry of a board.
//
// Invariants: point (col, row) is index row * width + col, held in bit index % 64 of
// word index / 64. Every stored bitboard has no bit at or above width * height;
// results that could carry such bits (shl) are masked by the caller or by neighbors().
// Every scan runs in ascending index, which fixes all tie-breaks of the engine.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "check.h"

namespace quovel {

inline constexpr unsigned MIN_BOARD_SIZE = 4;
inline constexpr unsigned MAX_BOARD_SIZE = 32;
inline constexpr unsigned MAX_WORDS = 16;

constexpr unsigned words_for_area(unsigned area) { return (area + 63) / 64; }

[[noreturn]] inline void fail_index(unsigned len, unsigned index,
                                    std::source_location where = std::source_location::current()) {
    fail_check("index out of bounds: the len is " + std::to_string(len) + " but the index is " +
                   std::to_string(index),
               where);
}

template <unsigned NW>
struct Bitboard {
    static_assert(NW >= 1 && NW <= MAX_WORDS);
    std::array<uint64_t, NW> words{};

    static constexpr unsigned word_of(unsigned index) {
        unsigned word = index / 64;
        if (word >= NW) [[unlikely]] fail_index(NW, word);
        return word;
    }

    static constexpr Bitboard single(unsigned index) {
        Bitboard bb;
        bb.set(index);
        return bb;
    }
    constexpr bool get(unsigned index) const { return (words[word_of(index)] >> (index % 64)) & 1; }
    constexpr void set(unsigned index) { words[word_of(index)] |= uint64_t{1} << (index % 64); }
    constexpr void clear(unsigned index) { words[word_of(index)] &= ~(uint64_t{1} << (index % 64)); }

    constexpr Bitboard& operator&=(const Bitboard& o) {
        for (unsigned k = 0; k < NW; ++k) words[k] &= o.words[k];
        return *this;
    }
    constexpr Bitboard& operator|=(const Bitboard& o) {
        for (unsigned k = 0; k < NW; ++k) words[k] |= o.words[k];
        return *this;
    }
    // In-place AND-NOT: removes o's points.
    constexpr Bitboard& remove(const Bitboard& o) {
        for (unsigned k = 0; k < NW; ++k) words[k] &= ~o.words[k];
        return *this;
    }
    friend constexpr Bitboard operator&(Bitboard a, const Bitboard& b) { return a &= b; }
    friend constexpr Bitboard operator|(Bitboard a, const Bitboard& b) { return a |= b; }
    friend constexpr Bitboard and_not(Bitboard a, const Bitboard& b) { return a.remove(b); }
    friend constexpr bool operator==(const Bitboard&, const Bitboard&) = default;

    constexpr bool empty() const {
        uint64_t any = 0;
        for (unsigned k = 0; k < NW; ++k) any |= words[k];
        return any == 0;
    }
    constexpr bool intersects(const Bitboard& o) const {
        uint64_t any = 0;
        for (unsigned k = 0; k < NW; ++k) any |= words[k] & o.words[k];
        return any != 0;
    }
    constexpr unsigned count_ones() const {
        unsigned n = 0;
        for (unsigned k = 0; k < NW; ++k) n += std::popcount(words[k]);
        return n;
    }
    constexpr std::optional<unsigned> lowest_index() const {
        for (unsigned k = 0; k < NW; ++k)
            if (words[k] != 0) return k * 64 + std::countr_zero(words[k]);
        return std::nullopt;
    }

    // Calls visit(index) for every set point in ascending index.
    template <typename Visit>
    constexpr void for_each(Visit&& visit) const {
        for (unsigned k = 0; k < NW; ++k)
            for (uint64_t w = words[k]; w != 0; w &= w - 1) visit(k * 64 + std::countr_zero(w));
    }

    // Moves every point from index i to i + n; bits past the last word are lost.
    constexpr Bitboard shl(unsigned n) const {
        if (n == 0) return *this;
        Bitboard r;
        if (n >= 64 * NW) return r;
        const unsigned q = n / 64, s = n % 64;
        for (unsigned d = q; d < NW; ++d) {
            const unsigned k = d - q;
            if (s == 0) {
                r.words[d] = words[k];
            } else {
                r.words[d] = words[k] << s;
                if (k > 0) r.words[d] |= words[k - 1] >> (64 - s);
            }
        }
        return r;
    }
    // Moves every point from index i to i - n; bits below index 0 are lost.
    constexpr Bitboard shr(unsigned n) const {
        if (n == 0) return *this;
        Bitboard r;
        if (n >= 64 * NW) return r;
        const unsigned q = n / 64, s = n % 64;
        for (unsigned d = 0; d + q < NW; ++d) {
            const unsigned k = d + q;
            if (s == 0) {
                r.words[d] = words[k];
            } else {
                r.words[d] = words[k] >> s;
                if (k + 1 < NW) r.words[d] |= words[k + 1] << (64 - s);
            }
        }
        return r;
    }
};

template <unsigned NW>
struct BoardGeometry {
    Bitboard<NW> board_mask;
    Bitboard<NW> east_mask;  // without column 0: goes with shifts towards higher indices
    Bitboard<NW> west_mask;  // without the last column: goes with shifts towards lower indices
    uint16_t area = 0;
    uint8_t width = 0;
    uint8_t height = 0;

    static BoardGeometry create(uint8_t width, uint8_t height);

    // Calls visit(q) for each on-board 4-neighbour q of the on-board point p.
    template <typename Visit>
    [[gnu::always_inline]] constexpr void for_each_neighbor(unsigned p, Visit&& visit) const {
        if (east_mask.get(p)) visit(p - 1);
        if (west_mask.get(p)) visit(p + 1);
        if (p >= width) visit(p - width);
        if (p + width < area) visit(p + width);
    }

    // Points with at least two of their 4-neighbours in `set`.
    constexpr Bitboard<NW> with_two_neighbors_in(const Bitboard<NW>& set) const {
        const auto up = set.shr(width), down = set.shl(width) & board_mask;
        const auto right = set.shr(1) & west_mask, left = set.shl(1) & east_mask;
        return (up & down) | (left & right) | ((up | down) & (left | right));
    }
    friend constexpr bool operator==(const BoardGeometry&, const BoardGeometry&) = default;

    // Points 4-adjacent to some point of bb, on the board. bb's own points stay only
    // where they touch another point of bb.
    [[gnu::always_inline]] constexpr Bitboard<NW> neighbors(const Bitboard<NW>& bb) const {
        Bitboard<NW> r;
        for (unsigned k = 0; k < NW; ++k) r.words[k] = neighbors_word(bb, k);
        return r;
    }

    // Word k of neighbors(bb): the points reached from word k itself and those carried
    // in from the adjacent words. Every shift is by 1 or by the width (< 64), so only the
    // adjacent words carry into word k.
    [[gnu::always_inline]] constexpr uint64_t neighbors_word(const Bitboard<NW>& bb, unsigned k) const {
        return neighbors_within_word(bb.words[k], k) | neighbors_carried_into(bb, k);
    }
    [[gnu::always_inline]] constexpr uint64_t neighbors_within_word(uint64_t x, unsigned k) const {
        const unsigned w = width;
        return board_mask.words[k] &
               ((x << w) | (x >> w) | ((x << 1) & east_mask.words[k]) | ((x >> 1) & west_mask.words[k]));
    }
    [[gnu::always_inline]] constexpr uint64_t neighbors_carried_into(const Bitboard<NW>& bb, unsigned k) const {
        const unsigned w = width;
        uint64_t in = 0;
        if (k > 0) in |= (bb.words[k - 1] >> (64 - w)) | ((bb.words[k - 1] >> 63) & east_mask.words[k]);
        if (k + 1 < NW) in |= (bb.words[k + 1] << (64 - w)) | ((bb.words[k + 1] << 63) & west_mask.words[k]);
        return board_mask.words[k] & in;
    }
};

inline void check_board_size(unsigned nw, unsigned width, unsigned height) {
    QUOVEL_CHECK(width >= MIN_BOARD_SIZE && width <= MAX_BOARD_SIZE,
                 "Board width must be between " + std::to_string(MIN_BOARD_SIZE) + " and " +
                     std::to_string(MAX_BOARD_SIZE));
    QUOVEL_CHECK(height >= MIN_BOARD_SIZE && height <= MAX_BOARD_SIZE,
                 "Board height must be between " + std::to_string(MIN_BOARD_SIZE) + " and " +
                     std::to_string(MAX_BOARD_SIZE));
    const unsigned need = words_for_area(width * height);
    QUOVEL_CHECK(need == nw, "NW=" + std::to_string(nw) + " does not match board " +
                                 std::to_string(width) + "x" + std::to_string(height) + " (need " +
                                 std::to_string(need) + ")");
}

template <unsigned NW>
BoardGeometry<NW> BoardGeometry<NW>::create(uint8_t width, uint8_t height) {
    check_board_size(NW, width, height);
    BoardGeometry g;
    g.area = uint16_t(unsigned(width) * height);
    g.width = width;
    g.height = height;
    for (unsigned i = 0; i < g.area; ++i) g.board_mask.set(i);
    g.east_mask = g.board_mask;
    g.west_mask = g.board_mask;
    for (unsigned r = 0; r < height; ++r) {
        g.east_mask.clear(r * width);
        g.west_mask.clear(r * width + width - 1);
    }
    return g;
}

// The points of `within` 4-connected through `within` to `seed`. The group grows in
// sweeps over the words it occupies and their two neighbours only; each word takes in
// what its neighbours carry over and then grows inside itself to a fixed point. It
// stops after a sweep that adds nothing.
template <unsigned NW>
constexpr Bitboard<NW> flood_fill(const Bitboard<NW>& seed, const Bitboard<NW>& within,
                                  const BoardGeometry<NW>& geometry) {
    Bitboard<NW> g = seed & within;
    unsigned lo = 0, hi = NW;
    for (unsigned k = 0; k < NW; ++k)
        if (g.words[k] != 0) {
            if (hi == NW) lo = k;
            hi = k;
        }
    if (hi == NW) return g;
    for (;;) {
        const unsigned from = lo > 0 ? lo - 1 : 0, to = hi + 1 < NW ? hi + 1 : NW - 1;
        bool changed = false;
        for (unsigned k = from; k <= to; ++k) {
            const uint64_t before = g.words[k], inside = within.words[k];
            uint64_t x = before;
            uint64_t grown = inside & (x | geometry.neighbors_carried_into(g, k) | geometry.neighbors_within_word(x, k));
            while (grown != x) {
                x = grown;
                grown = inside & (x | geometry.neighbors_within_word(x, k));
            }
            if (x != before) {
                g.words[k] = x;
                changed = true;
                lo = k < lo ? k : lo;
                hi = k > hi ? k : hi;
            }
        }
        if (!changed) return g;
    }
}

}  // namespace quovel
