// The UTF-8 rules of the wire protocol: validity, Unicode white space at the ends of a
// text, and a lossy decoding for the engine's standard error.
#pragma once

#include <string>
#include <string_view>

namespace quovel::utf8 {

bool is_valid(std::string_view text);

// Without the characters of the Unicode White_Space property at either end; `text`
// must be valid UTF-8.
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
inline std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

// `bytes` with every invalid sequence replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes);

}  // namespace quovel::utf8
