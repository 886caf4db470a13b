// Binding call arguments to named parameters, with the interpreter-style TypeError
// texts of too many, unknown, doubled and missing arguments. Every parameter is
// positional-or-keyword; the first `required` ones have no default.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstddef>

namespace quovel::python {

struct Signature {
    const char* function;  // full name for messages: "Board.get_piece()", "Board.__new__()"
    const char* const* names;
    unsigned count;
    unsigned required;
};

// A constant parameter list: `static constexpr Params<2> p{"Board.get_piece()", {"col", "row"}};`
template <std::size_t N>
struct Params {
    const char* function;
    std::array<const char*, N> names;
    unsigned required = N;

    static constexpr std::size_t size = N;
    constexpr Signature signature() const { return {function, names.data(), unsigned(N), required}; }
};

bool bind_slow(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
               PyObject** out);

// Fills out[0..count) with borrowed references from a vectorcall argument list (null
// for an absent optional parameter). False with TypeError set on a binding error.
inline bool bind(const Signature& signature, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames,
                 PyObject** out) {
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    if (kwnames == nullptr && nargs == Py_ssize_t(signature.count)) [[likely]] {
        for (unsigned i = 0; i < signature.count; ++i) out[i] = args[i];
        return true;
    }
    return bind_slow(signature, args, nargs, kwnames, out);
}

// The same for a tuple and an optional dict of keywords (tp_new).
bool bind(const Signature& signature, PyObject* args, PyObject* kwargs, PyObject** out);

}  // namespace quovel::python
