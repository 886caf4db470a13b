// The Python class Board: a free-standing board of either colour's stones.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "board.h"
#include "validate.h"
#include "word_variants.h"

namespace quovel::python {

struct PyBoard {
    static constexpr const char* class_name = "Board";
    static PyTypeObject* type_object();

    // An empty board of a validated size, of the word count its area needs.
    static PyBoard empty(BoardSize size);

    ForEveryNW<Board> board;
};

}  // namespace quovel::python
