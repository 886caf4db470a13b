/*
 * Table-driven checks of the engine client's text layer. They cover parsing answers and their ids,
 * building request lines, refusing commands that cannot be sent, writing komi, shell-quoting a
 * command line, the display text of each error kind, and the UTF-8 helpers. Each case pairs an
 * input with the exact expected string or flag, and the failure message names the input. Nothing
 * here starts an engine process.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "gtp/client.h"
#include "gtp/protocol.h"
#include "gtp/utf8.h"

using namespace quovel;

namespace {

// "ok:TEXT" for a success, else the error's display text.
std::string outcome(const GtpResult<std::string>& result) {
    // Folding success and failure into one string lets each table keep a single expected column
    // for both outcomes.
    return result ? "ok:" + result.value() : to_string(result.error());
}

// The count of digits from the first non-zero one to the last non-zero one.
std::size_t significant_digits(const std::string& text) {
    // For example, "0.0012300" gives first 4 and last 6 with no point between them, so 3. In
    // "123.45", first is 0, last is 5 and the point lies between them, so 5 - 0 + 1 - 1 = 5. Text
    // with no non-zero digit gives 0.
    const std::size_t first = text.find_first_of("123456789");
    const std::size_t last = text.find_last_of("123456789");
    if (first == std::string::npos) return 0;
    const bool point_between = text.find('.', first) < last;
    return last - first + 1 - (point_between ? 1 : 0);
}

}  // namespace

// An id is the digits right after '=' or '?' when they fit in 32 bits. 4294967295 is dropped as an
// id, while 4294967296 and the eleven-digit case overflow, so their digits stay in the text.
// Leading zeros still count as an id, and "=12D4" needs no space after it. Outer white space is
// trimmed, Unicode spaces included, and a blank answer is an error.
TEST(GtpProtocol, ParseResponse) {
    struct Case {
        const char* answer;
        const char* expected;
    };
    const Case cases[] = {
        {"=12 D4", "ok:D4"},
        {"=12", "ok:"},
        {"=D4", "ok:D4"},
        {"=", "ok:"},
        {"?7 illegal move", "GTP engine error: illegal move"},
        {"?", "GTP engine error: "},
        {"=3 first\n  second", "ok:first\n  second"},
        {"=99999999999 x", "ok:99999999999 x"},
        {"=4294967295 x", "ok:x"},
        {"=4294967296 x", "ok:4294967296 x"},
        {"=007 x", "ok:x"},
        {"=12D4", "ok:D4"},
        // No white space is skipped before an id: the text keeps its leading digits.
        {"= 7.5", "ok:7.5"},
        {"  \t=1 ok  \r", "ok:ok"},
        {"=1 \u2003ok\u3000", "ok:ok"},
        {"", "GTP protocol error: empty response"},
        {" \u00a0\n\t", "GTP protocol error: empty response"},
        {"loading...\n=2 ok", "GTP protocol error: response must start with '=' or '?': loading...\n=2 ok"},
        {"!1 x", "GTP protocol error: response must start with '=' or '?': !1 x"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(parse_response(c.answer)), c.expected) << c.answer;
}

// parse_answer succeeds on every case. The id is set only when digits follow the marker at once
// and fit in a uint32, so "= 12 x", the overflowing ids and "=" all give nullopt.
TEST(GtpProtocol, ParseAnswerId) {
    struct Case {
        const char* answer;
        std::optional<uint32_t> id;
    };
    const Case cases[] = {
        {"=12 D4", 12}, {"=12", 12}, {"?4294967295 x", 4294967295u}, {"=4294967296 x", std::nullopt},
        {"=99999999999", std::nullopt}, {"=D4", std::nullopt}, {"=", std::nullopt}, {"= 12 x", std::nullopt},
    };
    for (const Case& c : cases) {
        const GtpResult<ParsedAnswer> parsed = parse_answer(c.answer);
        ASSERT_TRUE(parsed) << c.answer;
        EXPECT_EQ(parsed.value().id, c.id) << c.answer;
    }
}

// Id, name and arguments are joined by single spaces and end in a newline. An empty argument keeps
// its separator, so "0 x \n" has a trailing space.
TEST(GtpProtocol, RequestLine) {
    EXPECT_EQ(request_line(1, "name", {}), "1 name\n");
    EXPECT_EQ(request_line(4294967295u, "play", {"black", "D4"}), "4294967295 play black D4\n");
    EXPECT_EQ(request_line(0, "x", {""}), "0 x \n");
}

// Any byte below 0x20, tab included, and 0x7F is refused and named in hex, with where it was
// found. Arguments are counted from 1. The name must not be empty or hold a space or '#'.
// Arguments may hold spaces or be empty but must not hold '#'. Non-ASCII bytes and shell
// characters pass.
TEST(GtpProtocol, UnsendableRequestsAreRefused) {
    struct Case {
        std::string cmd;
        std::vector<std::string> args;
        const char* expected;  // nullptr: accepted
    };
    const Case cases[] = {
        {"play", {"black", "D4"}, nullptr},
        {"play", {"bl\u00e4ck", "~$'"}, nullptr},
        {"name\nquit", {}, "GTP protocol error: refusing to send control character 0x0A in the command name"},
        {"name", {"a\rb"}, "GTP protocol error: refusing to send control character 0x0D in argument 1"},
        {"name", {"a", std::string("b\0c", 3)},
         "GTP protocol error: refusing to send control character 0x00 in argument 2"},
        {"na\x1bme", {}, "GTP protocol error: refusing to send control character 0x1B in the command name"},
        {"name", {"x\x7f"}, "GTP protocol error: refusing to send control character 0x7F in argument 1"},
        {"name", {"\t"}, "GTP protocol error: refusing to send control character 0x09 in argument 1"},
        // Blank and comment lines are never answered.
        {"", {}, "GTP protocol error: refusing to send an empty command name"},
        {"", {"black"}, "GTP protocol error: refusing to send an empty command name"},
        {" ", {}, "GTP protocol error: refusing to send a space in the command name"},
        {"play black", {}, "GTP protocol error: refusing to send a space in the command name"},
        {"#", {}, "GTP protocol error: refusing to send '#' in the command name"},
        {"#name", {}, "GTP protocol error: refusing to send '#' in the command name"},
        {"na#me", {}, "GTP protocol error: refusing to send '#' in the command name"},
        {"name", {"a", "b#c"}, "GTP protocol error: refusing to send '#' in argument 2"},
        {"name", {"#"}, "GTP protocol error: refusing to send '#' in argument 1"},
        {"name", {"a b", " c ", ""}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<GtpError> refused = refuse_unsendable(c.cmd, c.args);
        if (c.expected == nullptr) {
            EXPECT_FALSE(refused) << c.cmd;
        } else {
            ASSERT_TRUE(refused) << c.cmd;
            EXPECT_EQ(to_string(*refused), c.expected);
        }
    }
}

// The text is the shortest decimal that reads back as the same float, never in exponent form.
// 123456789 is not a float; the nearest is 123456792, and nine digits, 12345679, then a zero tell
// it apart. NaN and the infinities are spelled out, and -0 keeps its sign.
TEST(GtpProtocol, KomiText) {
    using limits = std::numeric_limits<float>;
    struct Case {
        float komi;
        std::string text;
    };
    const Case cases[] = {
        {7.5f, "7.5"},
        {7.0f, "7"},
        {0.5f, "0.5"},
        {-3.0f, "-3"},
        {0.01f, "0.01"},
        {6.5f, "6.5"},
        {1.0f / 3.0f, "0.33333334"},
        {1e10f, "10000000000"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {limits::quiet_NaN(), "NaN"},
        {limits::infinity(), "inf"},
        {-limits::infinity(), "-inf"},
        // Large values keep only the digits that tell the float apart, then zeros.
        {16777216.0f, "16777216"},
        {123456789.0f, "123456790"},
        {-123456789.0f, "-123456790"},
        {3e38f, "300000000000000000000000000000000000000"},
        {limits::max(), "340282350000000000000000000000000000000"},
        {limits::denorm_min(), "0." + std::string(44, '0') + "1"},
        {limits::min(), "0." + std::string(37, '0') + "11754944"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_komi(c.komi), c.text) << c.komi;
}

// Values sit next to the limits of float precision: 16777217 rounds to 16777216, and denorm_min
// and min test the smallest magnitudes.
TEST(GtpProtocol, KomiTextReadsBackAsTheSameFloat) {
    using limits = std::numeric_limits<float>;
    const float values[] = {
        16777216.0f, 16777217.0f, 16777218.0f, 33554436.0f, 33554437.0f, 1e10f, 123456789.0f, 3e38f,
        limits::max(), limits::denorm_min(), 2 * limits::denorm_min(), limits::min(), 0.1f, 1e-10f, 1.0f / 3.0f,
        -16777217.0f, -3e38f, -limits::max(), -limits::denorm_min(), -limits::min(),
    };
    for (float value : values) {
        const std::string text = format_komi(value);
        // strtof would read an exponent form too, so this check is the one that holds the text to
        // plain digits.
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // Nine significant digits tell every float apart; more means digits of the binary value.
        EXPECT_LE(significant_digits(text), 9u) << text;
        const float back = std::strtof(text.c_str(), nullptr);
        // Comparing bit patterns catches any change of sign or of the last bit that a float
        // comparison could miss.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;
    }
}

// Parts made only of plain characters such as letters, digits and , : _ . / = - stay bare.
// Anything else is wrapped in single quotes, and an inner quote becomes '\'' .
TEST(GtpProtocol, QuoteCommandPart) {
    struct Case {
        const char* part;
        const char* quoted;
    };
    const Case cases[] = {
        {"--level=3", "--level=3"},
        {"/usr/bin/engine", "/usr/bin/engine"},
        {"a,b:c_d.e", "a,b:c_d.e"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
        {"~", "'~'"},
        {"$HOME", "'$HOME'"},
        {"caf\u00e9", "'caf\u00e9'"},
    };
    for (const Case& c : cases) EXPECT_EQ(quote_command_part(c.part), c.quoted);
    // Nine characters, 'it'\''s', confirm that the escape holds a single backslash, which the C++
    // literal above doubles.
    EXPECT_EQ(quote_command_part("it's").size(), 9u);
}

// The ProcessExited fields are the command line, the GTP command, the exit status and stderr, in
// that order. A missing status prints "unknown". Empty stderr prints "<empty>"; otherwise it
// follows a colon and a newline.
TEST(GtpErrors, DisplayTexts) {
    const GtpError::ProcessExited exited{"./engine --mode gtp", "genmove black", "signal: 9 (SIGKILL)", ""};
    const GtpError::ProcessExited with_stderr{"./engine", "name", "exit status: 1", "bad option\nsecond"};
    const GtpError::ProcessExited running{"./engine ''", "name", std::nullopt, ""};
    struct Case {
        GtpError error;
        const char* text;
    };
    const Case cases[] = {
        {{GtpError::Io{IoError::from_errno(ENOENT)}}, "GTP I/O error: No such file or directory (os error 2)"},
        {{GtpError::Io{IoError::with_message("stream did not contain valid UTF-8")}},
         "GTP I/O error: stream did not contain valid UTF-8"},
        {{GtpError::Protocol{"empty response"}}, "GTP protocol error: empty response"},
        {{GtpError::Engine{"illegal move"}}, "GTP engine error: illegal move"},
        {{GtpError::InvalidVertex{"i"}}, "invalid GTP vertex: i"},
        {{GtpError::InvalidColor{"red"}}, "invalid GTP color: red"},
        {{GtpError::InvalidMove{"local game rejected move: Pass"}}, "invalid GTP move: local game rejected move: Pass"},
        {{GtpError::InvalidSetup{{SetupErrorKind::PositionRepeated, {2, 3}}}},
         "invalid GTP setup position: setup position (2, 3) was listed more than once"},
        {{exited},
         "GTP engine process is not running: command `./engine --mode gtp`, GTP `genmove black`, status signal: 9 "
         "(SIGKILL), stderr <empty>"},
        {{with_stderr},
         "GTP engine process is not running: command `./engine`, GTP `name`, status exit status: 1, stderr:\n"
         "bad option\nsecond"},
        {{running}, "GTP engine process is not running: command `./engine ''`, GTP `name`, status unknown, stderr <empty>"},
        {{GtpError::UnsupportedBoardSize{26}}, "unsupported board size: 26"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_string(c.error), c.text);
}

// Validity is strict: truncated, overlong, surrogate and out-of-range sequences fail, while an
// embedded NUL is valid. trim strips Unicode white space such as U+0085, U+00A0, U+2028 and U+3000
// from both ends, and trim_end and trim_start strip one side only.
TEST(Utf8, ValidityAndTrimming) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"\u00e9\u20ac\U0001F600", true},
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xFF", false},
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8::is_valid(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8::trim("\u0085 \u00a0x y\u2028\u3000\r\n"), "x y");
    EXPECT_EQ(utf8::trim_end("  x\t"), "  x");
    EXPECT_EQ(utf8::trim_start("  x\t"), "x\t");
}

// A sequence cut short gives one U+FFFD for its valid prefix. Bytes that cannot continue a
// sequence each get their own: after ED, A0 is out of range, so ED, A0 and 80 make three
// replacements.
TEST(Utf8, LossyDecoding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"ok \u00e9", "ok \u00e9"},
        {"\xA9\xC3\xA9", "\uFFFD\u00e9"},             // a character cut at its start
        {"a\xE2\x82", "a\uFFFD"},                     // cut at its end: one replacement
        {"\xE2\x82" "b", "\uFFFD" "b"},
        {"\xF0\x9F\x98", "\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"\xFF\xFE", "\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8::decode_lossy(c.bytes), c.text);
}
