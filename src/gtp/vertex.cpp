#include "vertex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quovel {
namespace {

// The length in bytes of the UTF-8 character that begins with `lead`.
std::size_t character_length(char lead) {
    const auto byte = uint8_t(lead);
    // ASCII and stray continuation bytes both count as 1, so a bad byte is reported alone.
    if (byte < 0xC0) return 1;
    if (byte < 0xE0) return 2;
    if (byte < 0xF0) return 3;
    return 4;
}

// A row number: an optional '+' and one or more decimal digits, at most 255.
bool parse_row_number(std::string_view text, unsigned& out) {
    // Only '+' is allowed as a sign; '-' fails as a non-digit. "+007" reads 7.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
        // The check after each digit keeps a long digit run from overflowing; leading zeros keep
        // the value at 0 and are not limited.
        if (value > 255) return false;
    }
    out = value;
    return true;
}

GtpError invalid_vertex(std::string_view text) { return GtpError{GtpError::InvalidVertex{std::string(text)}}; }

}  // namespace

std::string_view color_name(Player player) { return is_black(player) ? "black" : "white"; }

std::string format_vertex(Move move) {
    if (move.is_pass()) return "pass";
    const unsigned col = move.position.col;
    // Column 7 is 'H'; column 8 skips 'I' and becomes 'J'.
    const char letter = char(65 + col + (col >= 8 ? 1 : 0));
    return letter + std::to_string(unsigned(move.position.row) + 1);
}

GtpResult<Move> parse_vertex(std::string_view text) {
    if (text.size() < 2) return invalid_vertex(text);
    // A multibyte first character is reported whole rather than as its first byte.
    const std::size_t first_length = std::min(character_length(text.front()), text.size());
    char letter = text.front();
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (first_length != 1 || letter < 'A' || letter > 'Z' || letter == 'I')
        return invalid_vertex(text.substr(0, first_length));
    const unsigned col = unsigned(letter - 'A') - (letter > 'I' ? 1 : 0);
    unsigned number = 0;
    // Row number 0 is refused because rows count from 1; 255, the largest, gives row index 254.
    if (!parse_row_number(text.substr(1), number) || number == 0) return invalid_vertex(text);
    return Move::place(uint8_t(col), uint8_t(number - 1));
}

}  // namespace quovel
