// Failures inside a call and the frame that turns them into Python exceptions.
//
// A method body signals failure by throwing: ErrorAlreadySet once a Python exception
// is pending, InternalFailure (or the core's InternalError) for a value the code treats
// as impossible. call_frame() catches both at the boundary to the interpreter, after
// the RAII guards of the call have released their borrows and references.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include "check.h"
#include "native_backtrace.h"

namespace quovel::python {

// A Python exception is set; unwind to the call frame.
struct ErrorAlreadySet {};

// A broken invariant met by the binding layer, with the place of the failed check and
// the native stack there.
struct InternalFailure {
    std::string message;
    std::source_location where;
    NativeBacktrace trace;
};

[[noreturn]] inline void throw_error_set() { throw ErrorAlreadySet{}; }

// Sets `type` with `message` and unwinds.
[[noreturn]] void raise(PyObject* type, const char* message);

[[noreturn]] inline void fail(std::string message,
                              std::source_location where = std::source_location::current()) {
    throw InternalFailure{std::move(message), where, NativeBacktrace::capture()};
}

// The interpreter could not make an object: its error goes to the unraisable hook,
// and the call aborts as an internal failure.
[[noreturn]] void fail_null_result(std::source_location where = std::source_location::current());

// The internal-error exception class, derived from BaseException; made on first use.
// Null with a Python exception set if it cannot be made.
PyObject* internal_error_type();

// True when `exception` is an instance of the internal-error class.
bool is_internal_error(PyObject* exception);

// Writes the report to standard error and sets the internal-error exception. `where`
// and `trace` are null when the failed check did not record them; the report then
// shows the stack of the frame that caught the failure.
//
// The report ends with the message. A native backtrace follows when the interpreter
// runs with its fault handler (-X faulthandler, PYTHONFAULTHANDLER, -X dev); without
// it, the first report of the process is followed by a one-line hint saying so.
void raise_internal_failure(std::string_view message, const std::source_location* where,
                            const NativeBacktrace* trace);

// Python code run during a conversion raised the internal-error exception: write a
// notice and its traceback, then set a new one with the same message. Takes
// `exception` over.
void raise_nested_internal_error(PyObject* exception);

[[noreturn]] void out_of_memory();

// Runs body() at the interpreter boundary. Returns its result, or the failure value
// (null, or -1 for integer results) with a Python exception set.
template <typename Body>
auto call_frame(Body&& body) noexcept -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    static_assert(std::is_pointer_v<Result> || std::is_integral_v<Result>);
    try {
        return body();
    } catch (const ErrorAlreadySet&) {
    } catch (const InternalFailure& failure) {
        raise_internal_failure(failure.message, &failure.where, &failure.trace);
    } catch (const InternalError& error) {
        raise_internal_failure(error.what(), &error.where, nullptr);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    } catch (const std::exception& error) {
        raise_internal_failure(error.what(), nullptr, nullptr);
    } catch (...) {
        raise_internal_failure("unknown native exception", nullptr, nullptr);
    }
    if constexpr (std::is_pointer_v<Result>) {
        return nullptr;
    } else {
        return Result(-1);
    }
}

}  // namespace quovel::python
