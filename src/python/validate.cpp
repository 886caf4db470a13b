/*
 * Checks a requested board width and height against the limits of 4 and 32, either as error text
 * or, through validate_dimensions, as a raised ValueError.
 */
#include "validate.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "bitboard.h"
#include "internal_error.h"

namespace quovel::python {

// The error strings spell out 4 and 32, so this assertion stops the build if the constants change
// without them.
static_assert(MIN_BOARD_SIZE == 4 && MAX_BOARD_SIZE == 32, "the messages below name the limits");

const char* board_size_error(uint64_t width, uint64_t height) {
    if (width >= 256 || width < MIN_BOARD_SIZE || width > MAX_BOARD_SIZE)
        return "Board width must be between 4 and 32";
    if (height >= 256 || height < MIN_BOARD_SIZE || height > MAX_BOARD_SIZE)
        return "Board height must be between 4 and 32";
    return nullptr;
}

BoardSize validate_dimensions(uint64_t width, uint64_t height) {
    if (const char* error = board_size_error(width, height)) raise(PyExc_ValueError, error);
    // Both values are at most 32 here, so the uint8_t casts keep them exactly.
    return {uint8_t(width), uint8_t(height)};
}

}  // namespace quovel::python
