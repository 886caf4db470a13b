// Positions written as text, top row first like the board's own display: one character
// per point, 'B' black, 'W' white, anything else empty. Blanks are ignored, so rows may
// be spaced out for reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bitboard.h"
#include "board.h"
#include "word_variants.h"

namespace quovel::test_support {

using Diagram = std::vector<std::string_view>;

inline std::vector<std::string> diagram_rows(const Diagram& text) {
    std::vector<std::string> rows;
    for (std::string_view line : text) {
        std::string cells;
        for (char c : line)
            if (c != ' ') cells += c;
        QUOVEL_CHECK(rows.empty() || cells.size() == rows[0].size(), "diagram rows differ in length");
        rows.push_back(cells);
    }
    return rows;
}

// The points marked with `mark`; line i of the text is board row height - 1 - i.
template <unsigned NW>
Bitboard<NW> marked_points(const Diagram& text, char mark) {
    const auto rows = diagram_rows(text);
    Bitboard<NW> bb;
    const unsigned height = unsigned(rows.size());
    for (unsigned i = 0; i < height; ++i)
        for (unsigned col = 0; col < rows[i].size(); ++col)
            if (rows[i][col] == mark) bb.set((height - 1 - i) * unsigned(rows[i].size()) + col);
    return bb;
}

template <unsigned NW>
Board<NW> board_from_diagram(const Diagram& text) {
    const auto rows = diagram_rows(text);
    QUOVEL_CHECK(!rows.empty(), "empty diagram");
    Board<NW> board = Board<NW>::create(uint8_t(rows[0].size()), uint8_t(rows.size()));
    board.black = marked_points<NW>(text, 'B');
    board.white = marked_points<NW>(text, 'W');
    return board;
}

template <typename T>
struct WordsOf;
template <unsigned NW>
struct WordsOf<Board<NW>> {
    static constexpr unsigned value = NW;
};

// Calls f(board, geometry) with the diagram's position at the word count its size needs.
template <typename F>
void with_diagram(const Diagram& text, F&& f) {
    const auto rows = diagram_rows(text);
    QUOVEL_CHECK(!rows.empty(), "empty diagram");
    const unsigned width = unsigned(rows[0].size()), height = unsigned(rows.size());
    with_word_count(words_for_area(width * height), [&](auto words) {
        constexpr unsigned NW = decltype(words)::value;
        f(board_from_diagram<NW>(text), BoardGeometry<NW>::create(uint8_t(width), uint8_t(height)));
    });
}

}  // namespace quovel::test_support
