// The Python class Move: a placement or a pass, compared and hashed by value. Objects
// are made only by the module's methods; calling the class raises TypeError.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "move.h"

namespace quovel::python {

struct PyMove {
    static constexpr const char* class_name = "Move";
    static PyTypeObject* type_object();

    Move inner;
};

}  // namespace quovel::python
