/*
 * Binds Python call arguments to a Signature's parameter slots in three steps: positional
 * arguments fill the leading slots and null the rest, each keyword then claims the slot whose name
 * matches, and a last check reports required slots still null. The vectorcall entry reads keyword
 * names from a tuple whose values follow the positionals in the same array; the tp_new entry walks
 * a tuple and a dict. Every step sets a TypeError and returns false at the first failure, which
 * can leave out partly filled.
 */
#include "binder.h"

#include <string>

namespace quovel::python {
namespace {

bool bind_positional(const Signature& s, PyObject* const* args, Py_ssize_t nargs, PyObject** out) {
    // Too many positionals is checked before any slot is written, so out is untouched on this
    // error.
    if (nargs > Py_ssize_t(s.count)) {
        const char* verb = nargs == 1 ? "was" : "were";
        if (s.required == s.count) {
            PyErr_Format(PyExc_TypeError, "%s takes %u positional arguments but %zd %s given", s.function,
                         s.count, nargs, verb);
        } else {
            PyErr_Format(PyExc_TypeError, "%s takes from %u to %u positional arguments but %zd %s given",
                         s.function, s.required, s.count, nargs, verb);
        }
        return false;
    }
    // Null marks a slot as unfilled: bind_keyword treats it as free and check_missing as missing.
    for (unsigned i = 0; i < s.count; ++i) out[i] = i < nargs ? args[i] : nullptr;
    return true;
}

bool bind_keyword(const Signature& s, PyObject* key, PyObject* value, PyObject** out) {
    for (unsigned i = 0; i < s.count; ++i) {
        // A non-str key matches no name and ends in the unexpected-keyword error, where %S prints
        // its str().
        if (PyUnicode_Check(key) && PyUnicode_EqualToUTF8(key, s.names[i])) {
            // A slot already filled by a positional or an earlier keyword makes this a doubled
            // argument.
            if (out[i] != nullptr) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", s.function,
                             s.names[i]);
                return false;
            }
            out[i] = value;
            return true;
        }
    }
    PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", s.function, key);
    return false;
}

// 'a'; 'a' and 'b'; 'a', 'b', and 'c'
bool check_missing(const Signature& s, PyObject* const* out) {
    unsigned missing = 0;
    for (unsigned i = 0; i < s.required; ++i) missing += out[i] == nullptr;
    if (missing == 0) return true;
    std::string list;
    unsigned listed = 0;
    // Only the required slots are scanned, since an optional one may stay null.
    for (unsigned i = 0; i < s.required; ++i) {
        if (out[i] != nullptr) continue;
        // With missing 2, the second name gets " and " and no comma; with 3, listed 1 gives ",
        // 'b'" and listed 2 gives ", and 'c'".
        if (listed > 0) {
            if (missing > 2) list += ',';
            list += listed + 1 == missing ? " and " : " ";
        }
        list += '\'';
        list += s.names[i];
        list += '\'';
        ++listed;
    }
    PyErr_Format(PyExc_TypeError, "%s missing %u required positional %s: %s", s.function, missing,
                 missing == 1 ? "argument" : "arguments", list.c_str());
    return false;
}

}  // namespace

bool bind_slow(const Signature& s, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
    if (!bind_positional(s, args, nargs, out)) return false;
    if (kwnames != nullptr) {
        const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        // In a vectorcall the keyword values sit right after the nargs positionals in args, in
        // kwnames order.
        for (Py_ssize_t k = 0; k < nkw; ++k)
            if (!bind_keyword(s, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], out)) return false;
    }
    return check_missing(s, out);
}

bool bind(const Signature& s, PyObject* args, PyObject* kwargs, PyObject** out) {
    if (!bind_positional(s, PySequence_Fast_ITEMS(args), PyTuple_GET_SIZE(args), out)) return false;
    if (kwargs != nullptr) {
        Py_ssize_t position = 0;
        PyObject *key, *value;
        // Keys and values come borrowed, in the dict's order.
        while (PyDict_Next(kwargs, &position, &key, &value))
            if (!bind_keyword(s, key, value, out)) return false;
    }
    return check_missing(s, out);
}

}  // namespace quovel::python
