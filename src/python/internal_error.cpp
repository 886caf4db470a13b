/*
 * Turns failures caught at the interpreter boundary into Python exceptions. It writes a report to
 * standard error, with the thread id, the place of the failed check and a native backtrace when
 * the fault handler was configured at start-up. It then sets the module's internal-error class,
 * made once on first use. A failure to allocate native memory ends the process instead of raising.
 */
#include "internal_error.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "once.h"
#include "refs.h"

namespace quovel::python {
namespace {

// Holds the internal-error class once it is made; peek() reads it without making it.
constinit Once internal_error_class;

// The hint is written once per process, after its first report.
constinit std::atomic<bool> hint_written{false};

// Asked of the interpreter's start-up configuration, so a fault handler that a test
// runner switches on later does not change the reports.
bool backtraces_requested() {
    // PyConfig_GetInt may set its own exception, so a pending one is set aside and restored
    // afterwards, and the query neither loses nor replaces it.
    PyObject* pending = PyErr_GetRaisedException();
    int enabled = 0;
    if (PyConfig_GetInt("faulthandler", &enabled) < 0) {
        PyErr_Clear();
        enabled = 0;
    }
    PyErr_SetRaisedException(pending);
    return enabled != 0;
}

void write_report(std::string_view message, const std::source_location* where, const NativeBacktrace& trace) {
    // Every thread that reaches the module was started by the interpreter or by Python
    // code, and none of them carries a native name.
    std::string text = "\nthread '<unnamed>' (" + std::to_string(gettid()) + ") stopped on an internal error";
    if (where != nullptr) {
        text += " at ";
        text += where->file_name();
        text += ':' + std::to_string(where->line()) + ':' + std::to_string(where->column());
    }
    text += ":\n";
    text += message;
    text += '\n';
    const bool with_backtrace = backtraces_requested();
    if (with_backtrace) {
        text += "native backtrace:\n";
    } else if (!hint_written.exchange(true)) {
        text += "note: run Python with -X faulthandler to add a native backtrace to every internal error report\n";
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    // The backtrace is written after the text has gone out, so it follows the message in the
    // report.
    if (with_backtrace) trace.write(stderr);
    std::fflush(stderr);
}

void set_internal_error(PyObject* message) {
    PyObject* type = internal_error_type();
    // If the class cannot be made, the exception from that attempt stays set instead.
    if (type != nullptr) PyErr_SetObject(type, message);
}

}  // namespace

void raise(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    throw_error_set();
}

void fail_null_result(std::source_location where) {
    // PyErr_WriteUnraisable clears the pending error as it reports it, so nothing stale stays set
    // when the frame sets the internal error.
    if (PyErr_Occurred()) PyErr_WriteUnraisable(nullptr);
    throw InternalFailure{"PyObject pointer is null", where, NativeBacktrace::capture()};
}

PyObject* internal_error_type() {
    return internal_error_class.get([] {
        return PyErr_NewExceptionWithDoc(
            "quovel_go.InternalError",
            "A call of quovel_go met a value that its code treats as impossible.\n\n"
            "It derives from BaseException, so `except Exception` lets it pass.",
            PyExc_BaseException, nullptr);
    });
}

bool is_internal_error(PyObject* exception) {
    PyObject* type = internal_error_class.peek();
    // A class that was never made can have no instances, so this returns false without creating
    // it.
    return type != nullptr && exception != nullptr && PyObject_TypeCheck(exception, reinterpret_cast<PyTypeObject*>(type));
}

void raise_internal_failure(std::string_view message, const std::source_location* where,
                            const NativeBacktrace* trace) {
    write_report(message, where, trace != nullptr ? *trace : NativeBacktrace::capture());
    // If decoding fails, the decoder's own exception stays set in place of the internal error.
    Ref text = Ref::steal(PyUnicode_DecodeUTF8(message.data(), Py_ssize_t(message.size()), "replace"));
    if (text) set_internal_error(text.get());
}

void raise_nested_internal_error(PyObject* exception) {
    // Owning the reference releases it on every return path.
    Ref owned = Ref::steal(exception);
    std::fputs("\nquovel_go: Python code run inside a call raised the internal error again; its traceback:\n",
               stderr);
    std::fflush(stderr);
    PyErr_DisplayException(owned.get());
    Ref message = Ref::steal(PyObject_Str(owned.get()));
    if (message) set_internal_error(message.get());
}

void out_of_memory() {
    std::fputs("quovel_go: out of native memory, ending the process\n", stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace quovel::python
