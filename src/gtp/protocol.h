// The text forms of the wire protocol: request lines, answers and the komi number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gtp_error.h"

namespace quovel {

// The command and its arguments, separated by single spaces.
std::string joined_command(std::string_view cmd, const std::vector<std::string>& args);
// "{id} {cmd}[ {args joined by spaces}]\n".
std::string request_line(uint32_t id, std::string_view cmd, const std::vector<std::string>& args);

// A Protocol error for a request that no engine would answer as meant: a control
// character (below 0x20, or 0x7F) in the command name or an argument would end the
// line early and start another command; an empty command name, or one holding a space
// or '#', makes a blank or comment line that is never answered; a '#' in an argument
// cuts the rest of the line off. Spaces inside arguments are sent as they are.
std::optional<GtpError> refuse_unsendable(std::string_view cmd, const std::vector<std::string>& args);

struct ParsedAnswer {
    bool success;                // '=' rather than '?'
    std::optional<uint32_t> id;  // the id the answer carries, if any
    std::string text;
};

// A collected answer (its non-blank lines joined by line feeds) read as status, id and text.
GtpResult<ParsedAnswer> parse_answer(std::string_view answer);

// The success text of a collected answer; a '?' answer is GtpError::Engine.
GtpResult<std::string> parse_response(std::string_view answer);

// The shortest decimal text that reads back as the same float, without an exponent:
// "7.5", "7", "0.01", "-3", "NaN", "inf", "-inf".
std::string format_komi(float komi);

}  // namespace quovel
