// The Python class GameOutcome: the result of a finished game, compared by value and
// unhashable. Only Game.outcome() makes one.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "outcome.h"

namespace quovel::python {

struct PyGameOutcome {
    static constexpr const char* class_name = "GameOutcome";
    static PyTypeObject* type_object();

    GameOutcome inner;
};

}  // namespace quovel::python
