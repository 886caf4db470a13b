// A point-by-point model of a position for checking the bitboard code: one cell per
// point (1 black, -1 white, 0 empty), groups found by a plain search over coordinates.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "bitboard.h"
#include "board.h"

namespace quovel::test_support {

struct NaiveBoard {
    unsigned width = 0, height = 0;
    std::vector<int> cells;

    int at(unsigned i) const { return cells[i]; }

    std::vector<unsigned> neighbors(unsigned i) const {
        const unsigned col = i % width, row = i / width;
        std::vector<unsigned> out;
        if (row > 0) out.push_back(i - width);
        if (col > 0) out.push_back(i - 1);
        if (col + 1 < width) out.push_back(i + 1);
        if (row + 1 < height) out.push_back(i + width);
        return out;
    }

    // The points of colour `value` connected to `start` through points of that colour.
    std::set<unsigned> component(unsigned start, int value) const {
        std::set<unsigned> seen{start};
        std::vector<unsigned> todo{start};
        while (!todo.empty()) {
            const unsigned i = todo.back();
            todo.pop_back();
            for (unsigned n : neighbors(i))
                if (at(n) == value && seen.insert(n).second) todo.push_back(n);
        }
        return seen;
    }

    // Maximal connected sets of points holding `value`, in ascending order of lowest point.
    std::vector<std::set<unsigned>> components(int value) const {
        std::vector<std::set<unsigned>> out;
        std::vector<bool> done(cells.size());
        for (unsigned i = 0; i < cells.size(); ++i) {
            if (at(i) != value || done[i]) continue;
            out.push_back(component(i, value));
            for (unsigned p : out.back()) done[p] = true;
        }
        return out;
    }

    std::set<unsigned> liberties(const std::set<unsigned>& stones) const {
        std::set<unsigned> out;
        for (unsigned s : stones)
            for (unsigned n : neighbors(s))
                if (at(n) == 0) out.insert(n);
        return out;
    }
};

template <unsigned NW>
NaiveBoard naive_of(const Board<NW>& board) {
    NaiveBoard n{board.width, board.height, std::vector<int>(unsigned(board.width) * board.height)};
    for (unsigned i = 0; i < n.cells.size(); ++i) n.cells[i] = board.black.get(i) ? 1 : board.white.get(i) ? -1 : 0;
    return n;
}

template <unsigned NW>
std::set<unsigned> points_of(const Bitboard<NW>& bb) {
    std::set<unsigned> out;
    bb.for_each([&](unsigned i) { out.insert(i); });
    return out;
}

// Each point independently black, white or empty with the given chances.
template <unsigned NW>
Board<NW> random_board(std::mt19937_64& rng, unsigned width, unsigned height, double black, double white) {
    Board<NW> board = Board<NW>::create(uint8_t(width), uint8_t(height));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (unsigned i = 0; i < width * height; ++i) {
        const double x = u(rng);
        if (x < black)
            board.black.set(i);
        else if (x < black + white)
            board.white.set(i);
    }
    return board;
}

}  // namespace quovel::test_support
