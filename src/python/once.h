// A process-wide Python object made on first use and kept for the life of the
// process: the type objects and the internal-error exception class.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>

namespace quovel::python {

class Once {
public:
    constexpr Once() = default;
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;

    // make() returns a new reference, or null with a Python exception set; a failed
    // make is tried again by the next caller. A thread that waits here lets go of the
    // interpreter, so the thread doing the work can finish it.
    template <typename Make>
    PyObject* get(Make&& make) {
        if (PyObject* ready = value_.load(std::memory_order_acquire)) return ready;
        PyMutex_Lock(&mutex_);
        PyObject* value = value_.load(std::memory_order_relaxed);
        if (value == nullptr) {
            value = make();
            if (value != nullptr) value_.store(value, std::memory_order_release);
        }
        PyMutex_Unlock(&mutex_);
        return value;
    }

    // The object if it was made already, else null; never makes it.
    PyObject* peek() const { return value_.load(std::memory_order_acquire); }

private:
    std::atomic<PyObject*> value_{nullptr};
    PyMutex mutex_{};
};

}  // namespace quovel::python
