// The module function augment_symmetries: every sample of a training batch under every
// symmetry of its board.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace quovel::python {

extern PyMethodDef augment_symmetries_function;

}  // namespace quovel::python
