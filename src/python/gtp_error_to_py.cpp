#include "gtp_error_to_py.h"

#include <string>

#include "convert.h"
#include "refs.h"

namespace quovel::python {
namespace {

void release_lock(void* context) { *static_cast<PyThreadState**>(context) = PyEval_SaveThread(); }

void reacquire_lock(void* context) { PyEval_RestoreThread(*static_cast<PyThreadState**>(context)); }

// Runs the Python handlers of the signals that arrived; one that raises (Ctrl-C gives
// KeyboardInterrupt) ends the wait with its exception.
void run_signal_handlers(void*) {
    if (PyErr_CheckSignals() < 0) throw_error_set();
}

}  // namespace

void gtp_err_to_py(GtpError error) {
    const std::string text = to_string(error);
    // The engine's standard error is decoded with replacement and every other text
    // comes from UTF-8 strings, so the message decodes; "replace" keeps it that way.
    Ref message = Ref::steal(checked(PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "replace")));
    PyErr_SetObject(PyExc_RuntimeError, message.get());
    throw_error_set();
}

EngineWait::EngineWait(Signals signals)
    : hooks_{&saved_, release_lock, reacquire_lock, signals == Signals::BreakOff ? run_signal_handlers : nullptr} {}

}  // namespace quovel::python
