// The size check of every Python constructor that makes a board.
#pragma once

#include <cstdint>

namespace quovel::python {

struct BoardSize {
    uint8_t width = 0;
    uint8_t height = 0;
};

// Null when 4 <= width, height <= 32; else the ValueError text, the width's first.
// Values of 256 and more are refused before any narrowing, so 260 is not read as 4.
const char* board_size_error(uint64_t width, uint64_t height);

// The checked size; raises ValueError (and unwinds to the call frame) when it is bad.
BoardSize validate_dimensions(uint64_t width, uint64_t height);

}  // namespace quovel::python
