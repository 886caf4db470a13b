/*
 * Reads UTF-8 one character at a time with decode_at, which every public function builds on.
 * is_valid stops at the first invalid sequence. trim_start and trim_end skip or cut Unicode white
 * space at the ends. decode_lossy copies each valid character and puts one replacement character
 * in place of each invalid sequence. decode_at narrows the range of the second byte, so overlong
 * forms, surrogates and values above U+10FFFF count as invalid.
 */
#include "utf8.h"

#include <cstdint>

namespace quovel::utf8 {
namespace {

struct Decoded {
    char32_t code;  // meaningful when valid
    bool valid;
    std::size_t length;  // bytes taken: the character, or the longest invalid start of one
};

// Decodes the character at `pos`. An invalid sequence takes its longest prefix that
// could still have begun a character, and at least one byte.
Decoded decode_at(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) return {lead, true, 1};
    std::size_t need;
    // E0, ED, F0 and F4 narrow this range to exclude overlong forms, UTF-16 surrogates and code
    // points above U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    char32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 and above start no character and are one invalid byte
        // each.
        return {0, false, 1};
    }
    std::size_t length = 1;
    for (std::size_t k = 0; k < need; ++k) {
        const std::size_t i = pos + length;
        // A sequence cut off by the end of the text takes the bytes read so far, so a lone E2 82
        // at the end becomes a single invalid unit.
        if (i >= text.size()) return {0, false, length};
        const uint8_t b = byte(i);
        const bool fits = k == 0 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        // A byte that does not fit is not taken, so the next decode starts at it: E2 41 is one
        // invalid byte followed by 'A'.
        if (!fits) return {0, false, length};
        code = (code << 6) | (b & 0x3F);
        ++length;
    }
    return {code, true, length};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool is_valid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // ASCII needs no decoding.
        if (uint8_t(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Decoded d = decode_at(text, pos);
        if (!d.valid) return false;
        pos += d.length;
    }
    return true;
}

std::string_view trim_start(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Decoded d = decode_at(text, pos);
        // An invalid sequence stops the trim like any other character that is not white space.
        if (!d.valid || !is_white_space(d.code)) break;
        pos += d.length;
    }
    return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = 0;
    // The scan goes forward because a character's end is only known from its start; `end` follows
    // the last character that is not white space, so text made only of white space gives an empty
    // view.
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decode_at(text, pos);
        pos += d.length;
        if (!d.valid || !is_white_space(d.code)) end = pos;
    }
    return text.substr(0, end);
}

std::string decode_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Decoded d = decode_at(bytes, pos);
        if (d.valid) {
            out.append(bytes.substr(pos, d.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        pos += d.length;
    }
    return out;
}

}  // namespace quovel::utf8
