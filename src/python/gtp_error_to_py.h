// Engine bridge errors and waits at the Python boundary.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "gtp/gtp_error.h"
#include "gtp/wait_hooks.h"

namespace quovel::python {

// Raises RuntimeError with the error's display text.
[[noreturn]] void gtp_err_to_py(GtpError error);

// Hooks for a wait on an engine made while a Python call runs: the interpreter lock is
// let go while the thread blocks, and a signal whose handler raises (Ctrl-C) breaks
// the wait off with that exception. Lives on the stack of the call that waits.
// A wait that must not raise (a deallocation) runs no signal handlers: they run later.
class EngineWait {
public:
    enum class Signals { BreakOff, Defer };
    explicit EngineWait(Signals signals = Signals::BreakOff);
    EngineWait(const EngineWait&) = delete;
    EngineWait& operator=(const EngineWait&) = delete;

    const WaitHooks& hooks() const { return hooks_; }

private:
    PyThreadState* saved_ = nullptr;
    WaitHooks hooks_;
};

}  // namespace quovel::python
