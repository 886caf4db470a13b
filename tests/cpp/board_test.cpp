/*
 * Checks the text form of a Board: one line per row with the top row first, each point shown as
 * '.', 'B' or 'W' between bars, then a footer of column numbers. Also checks the size limits of
 * Board::create and the order in which its faults are reported.
 */
#include <gtest/gtest.h>

#include "board.h"

using namespace quovel;

TEST(Board, TextOfEmptyFourByFour) {
    EXPECT_EQ(to_string(Board<1>::create(4, 4)), "|.|.|.|.|\n|.|.|.|.|\n|.|.|.|.|\n|.|.|.|.|\n 0 1 2 3 \n");
}

TEST(Board, TopRowPrintsFirst) {
    auto b = Board<1>::create(4, 4);
    b.black.set(1);           // col 1, row 0
    // Row 3 is the top row of a 4-high board, so this white stone prints on the first line and the
    // black stone on the last.
    b.white.set(3 * 4 + 2);   // col 2, row 3
    EXPECT_EQ(to_string(b), "|.|.|W|.|\n|.|.|.|.|\n|.|.|.|.|\n|.|B|.|.|\n 0 1 2 3 \n");
}

TEST(Board, NonSquareAndWideFooters) {
    EXPECT_EQ(to_string(Board<1>::create(5, 4)),
              "|.|.|.|.|.|\n|.|.|.|.|.|\n|.|.|.|.|.|\n|.|.|.|.|.|\n 0 1 2 3 4 \n");
    const std::string text = to_string(Board<1>::create(12, 4));
    // rfind('|') + 2 skips the last bar and the newline after it, leaving only the footer; columns
    // 10 and 11 take two digits each, so the footer grows wider than the rows.
    EXPECT_EQ(text.substr(text.rfind('|') + 2), " 0 1 2 3 4 5 6 7 8 9 10 11 \n");
    std::string nineteen;
    for (int r = 0; r < 19; ++r) {
        nineteen += "|";
        for (int c = 0; c < 19; ++c) nineteen += ".|";
        nineteen += "\n";
    }
    nineteen += " ";
    for (int c = 0; c < 19; ++c) nineteen += std::to_string(c) + " ";
    nineteen += "\n";
    EXPECT_EQ(to_string(Board<6>::create(19, 19)), nineteen);
}

TEST(Board, SizeChecks) {
    EXPECT_NO_THROW(Board<1>::create(4, 4));
    EXPECT_NO_THROW(Board<16>::create(32, 32));
    auto message = [](auto make) {
        try {
            make();
        } catch (const InternalError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Height 40 is also out of range, but width is reported because it is checked first.
    EXPECT_EQ(message([] { Board<1>::create(3, 40); }), "Board width must be between 4 and 32");
    EXPECT_EQ(message([] { Board<1>::create(4, 33); }), "Board height must be between 4 and 32");
    // A 4x4 board needs one word, so a two-word board is refused.
    EXPECT_EQ(message([] { Board<2>::create(4, 4); }), "NW=2 does not match board 4x4 (need 1)");
}
