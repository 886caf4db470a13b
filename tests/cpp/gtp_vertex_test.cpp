// Colour words and vertices as the engine bridge writes and reads them.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "gtp/vertex.h"

namespace quovel {
namespace {

TEST(GtpVertex, ColorNames) {
    EXPECT_EQ(color_name(Player::Black), "black");
    EXPECT_EQ(color_name(Player::White), "white");
    // Any value other than Black is named white, as this zero-valued player shows.
    EXPECT_EQ(color_name(Player(0)), "white");
}

TEST(GtpVertex, Formats) {
    // Columns skip I, so column 7 is H and 8 is J, and rows print one-based, so row 99 becomes
    // 100; a pass prints as the word pass.
    const std::vector<std::tuple<Move, std::string>> cases = {
        {Move::place(0, 0), "A1"},   {Move::place(7, 0), "H1"},     {Move::place(8, 0), "J1"},
        {Move::place(24, 24), "Z25"}, {Move::place(3, 15), "D16"},   {Move::place(18, 18), "T19"},
        {Move::place(4, 99), "E100"}, {Move::place(25, 0), "[1"},    {Move::pass(), "pass"},
    };
    for (const auto& [move, text] : cases) EXPECT_EQ(format_vertex(move), text) << to_string(move);
}

TEST(GtpVertex, ReadsWhatItWrites) {
    for (unsigned col = 0; col < 25; ++col) {
        // Rows 0, 7, ..., 252 in every one of the 25 columns A to Z must survive a
        // format-then-parse round trip.
        for (unsigned row = 0; row < 255; row += 7) {
            const Move move = Move::place(uint8_t(col), uint8_t(row));
            const GtpResult<Move> read = parse_vertex(format_vertex(move));
            // ASSERT returns from the test at a failed parse, so value() below is only read from a
            // success.
            ASSERT_TRUE(read) << to_string(read.error());
            EXPECT_EQ(read.value(), move);
        }
    }
}

TEST(GtpVertex, Parses) {
    // Column letters are read in either case, the row may carry leading zeros or a plus sign, and
    // 255 is the largest row text, read as index 254.
    const std::vector<std::tuple<std::string, Move>> cases = {
        {"D4", Move::place(3, 3)},    {"d4", Move::place(3, 3)},      {"D04", Move::place(3, 3)},
        {"D+4", Move::place(3, 3)},   {"j10", Move::place(8, 9)},     {"T19", Move::place(18, 18)},
        {"Z25", Move::place(24, 24)}, {"a255", Move::place(0, 254)},  {"H0001", Move::place(7, 0)},
    };
    for (const auto& [text, move] : cases) {
        const GtpResult<Move> read = parse_vertex(text);
        ASSERT_TRUE(read) << text << ": " << to_string(read.error());
        EXPECT_EQ(read.value(), move) << text;
    }
}

TEST(GtpVertex, RefusesWithTheOffendingText) {
    // A bad leading character (I, a digit, a plus or any character outside the column letters) is
    // shown alone; once the letter is accepted, any fault in the row part shows the whole input,
    // which is why pass is refused in full.
    const std::vector<std::tuple<std::string, std::string>> cases = {
        {"I5", "I"},      {"i5", "i"},       {"5D", "5"},       {"\xc3\xa9" "5", "\xc3\xa9"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},    {"A", "A"},        {"", ""},
        {"A0", "A0"},     {"A000", "A000"},  {"A256", "A256"},  {"A-1", "A-1"},
        {"A5x", "A5x"},   {"A 5", "A 5"},    {"A+", "A+"},      {"A++5", "A++5"},
        {"+5", "+"},      {"pass", "pass"},  {"A99999999999", "A99999999999"},
    };
    for (const auto& [text, shown] : cases) {
        const GtpResult<Move> read = parse_vertex(text);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(to_string(read.error()), "invalid GTP vertex: " + shown) << text;
    }
}

}  // namespace
}  // namespace quovel
