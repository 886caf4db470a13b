/*
 * Builds and checks request lines and reads answers in their text form. refuse_unsendable reports
 * any command or argument that request_line would turn into a line meaning something else.
 * parse_answer splits a collected answer into its status, an optional numeric id and the trimmed
 * text. parse_response reduces that to the text, or to an Engine error for '?'. format_komi writes
 * a float as plain decimal without an exponent.
 */
#include "protocol.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "utf8.h"

namespace quovel {
namespace {

// Bytes at or above 0x80 are not control characters here, so UTF-8 text in arguments passes.
bool is_control(char c) { return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F; }

// Only the first control character is reported, as two hex digits: a tab in the second argument
// gives "refusing to send control character 0x09 in argument 2".
std::optional<GtpError> control_character_error(std::string_view text, const std::string& where) {
    for (char c : text) {
        if (!is_control(c)) continue;
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", unsigned(uint8_t(c)));
        return GtpError{GtpError::Protocol{"refusing to send control character " + std::string(code) + " in " +
                                           where}};
    }
    return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of ASCII digits, or nothing when it exceeds 32 bits.
std::optional<uint32_t> id_value(std::string_view digits) {
    // Summing in 64 bits and checking after each digit catches overflow before it can wrap:
    // "4294967295" fits, "4294967296" fails at its last digit, and leading zeros keep the value at
    // 0.
    uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + uint64_t(c - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return uint32_t(value);
}

}  // namespace

std::string joined_command(std::string_view cmd, const std::vector<std::string>& args) {
    std::string text(cmd);
    for (const std::string& arg : args) {
        text += ' ';
        text += arg;
    }
    return text;
}

// For id 3, cmd "play" and args {"black", "D4"} this gives "3 play black D4\n"; with no args, "3
// name\n".
std::string request_line(uint32_t id, std::string_view cmd, const std::vector<std::string>& args) {
    return std::to_string(id) + ' ' + joined_command(cmd, args) + '\n';
}

std::optional<GtpError> refuse_unsendable(std::string_view cmd, const std::vector<std::string>& args) {
    const auto refused = [](std::string what) { return GtpError{GtpError::Protocol{"refusing to send " + what}}; };
    if (cmd.empty()) return refused("an empty command name");
    if (auto error = control_character_error(cmd, "the command name")) return error;
    if (cmd.find(' ') != std::string_view::npos) return refused("a space in the command name");
    if (cmd.find('#') != std::string_view::npos) return refused("'#' in the command name");
    // Messages number the arguments from 1.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string where = "argument " + std::to_string(i + 1);
        if (auto error = control_character_error(args[i], where)) return error;
        if (args[i].find('#') != std::string::npos) return refused("'#' in " + where);
    }
    return std::nullopt;
}

GtpResult<ParsedAnswer> parse_answer(std::string_view answer) {
    // Trimming removes surrounding white space, including the line feeds after the answer;
    // utf8::trim expects valid UTF-8.
    const std::string_view trimmed = utf8::trim(answer);
    if (trimmed.empty()) return GtpError{GtpError::Protocol{"empty response"}};
    const char status = trimmed.front();
    if (status != '=' && status != '?') {
        return GtpError{GtpError::Protocol{"response must start with '=' or '?': " + std::string(trimmed)}};
    }
    // Nothing is skipped between the status and the id, so "= 7.5" keeps its whole text.
    const std::string_view rest = trimmed.substr(1);
    std::size_t digits = 0;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    // Examples of the cases below: "=" has no id and no text; "=12" has id 12 and empty text; "=
    // 7.5" has text "7.5"; "=12 D4" has id 12 and text "D4".
    ParsedAnswer parsed{status == '=', std::nullopt, {}};
    if (rest.empty()) {
        // A bare status: no id, no text.
    } else if (digits == rest.size()) {
        // An all-digit rest too long for 32 bits leaves both id and text empty.
        parsed.id = id_value(rest);
    } else if (digits == 0) {
        parsed.text = utf8::trim(rest);
    } else if (auto id = id_value(rest.substr(0, digits))) {
        parsed.id = id;
        parsed.text = utf8::trim(rest.substr(digits));
    } else {
        // Here the digits overflowed 32 bits, so they are kept as the start of the text:
        // "=99999999999 x" has no id and text "99999999999 x".
        parsed.text = utf8::trim(rest);
    }
    return parsed;
}

GtpResult<std::string> parse_response(std::string_view answer) {
    GtpResult<ParsedAnswer> parsed = parse_answer(answer);
    if (!parsed) return std::move(parsed).error();
    // The text of a '?' answer becomes the Engine error's message.
    if (!parsed.value().success) return GtpError{GtpError::Engine{std::move(parsed.value().text)}};
    return std::move(parsed.value().text);
}

std::string format_komi(float komi) {
    if (std::isnan(komi)) return "NaN";
    if (std::isinf(komi)) return komi < 0 ? "-inf" : "inf";
    // Fixed notation would print every digit of the binary value (3e38 as 300000000549...);
    // the shortest round-trip digits of the scientific form are laid out without the exponent.
    char buffer[32];
    // Scientific format without a precision writes the shortest digits that read back as the same
    // float; 32 bytes hold any float in this form.
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, komi, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, std::size_t(end - buffer));  // "-1.2345679e+08"
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (is_digit(c)) digits += c;
    }
    int exponent = 0;
    // from_chars does not accept a leading '+', so a '+' after 'e' is skipped and a '-' is kept
    // for parsing.
    std::from_chars(buffer + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
    const int point = exponent + 1;  // digits before the decimal point
    const int count = int(digits.size());
    std::string out = text[0] == '-' ? "-" : "";
    // For 0.01: "1e-02" gives digits "1" and point -1, so one zero goes after "0." and the result
    // is "0.01".
    if (point <= 0) return out + "0." + std::string(std::size_t(-point), '0') + digits;
    // For 300: "3e+02" gives digits "3" and point 3, so two zeros are appended and the result is
    // "300"; 7 gives point 1 and count 1, so the result is "7".
    if (point >= count) return out + digits + std::string(std::size_t(point - count), '0');
    // For 7.5: "7.5e+00" gives digits "75" and point 1, split as "7" and "5".
    return out + digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));
}

}  // namespace quovel
