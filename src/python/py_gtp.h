// The Python class GtpEngine: an engine program with its mirror game, until quit().
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>

#include "gtp/engine.h"

namespace quovel::python {

struct PyGtpEngine {
    static constexpr const char* class_name = "GtpEngine";
    static PyTypeObject* type_object();

    PyGtpEngine(GtpEngine running, uint8_t side);
    PyGtpEngine(PyGtpEngine&&) noexcept = default;
    PyGtpEngine& operator=(PyGtpEngine&&) noexcept = default;
    ~PyGtpEngine();

    std::optional<GtpEngine> engine;  // absent once the engine has been shut down
    uint8_t size;
};

}  // namespace quovel::python
