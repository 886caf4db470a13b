// The Python class Game: one game of whichever word count its board size needs. The
// variant is fixed when the object is made; every method dispatches on it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "dispatch.h"

namespace quovel::python {

struct PyGame {
    static constexpr const char* class_name = "Game";
    static PyTypeObject* type_object();

    GameInner inner;
};

}  // namespace quovel::python
