// The module's entry point and its execution step.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert.h"
#include "encode/global_features.h"
#include "encode/plane_buffer.h"
#include "internal_error.h"
#include "object.h"
#include "player.h"
#include "py_board.h"
#include "py_game.h"
#include "py_game_outcome.h"
#include "py_gtp.h"
#include "py_move.h"
#include "refs.h"
#include "symmetry.h"

namespace quovel::python {
namespace {

constexpr std::size_t spatial_input_planes = SPATIAL_INPUT_PLANES;
constexpr std::size_t global_input_features = GLOBAL_INPUT_FEATURES;

// One name added by the execution step. make() returns a new reference, or null with a
// Python exception set. A null name means: the value's own __name__ (for functions,
// made with function_object<def>).
struct Addition {
    const char* name;
    PyObject* (*make)(PyObject* module);
};

template <PythonClass C>
PyObject* class_object(PyObject*) {
    return Py_XNewRef(reinterpret_cast<PyObject*>(C::type_object()));
}

// A built-in function bound to the module, its __module__ the module's name.
template <PyMethodDef& Def>
PyObject* function_object(PyObject* module) {
    Ref name = Ref::steal(PyModule_GetNameObject(module));
    if (!name) return nullptr;
    return PyCFunction_NewEx(&Def, module, name.get());
}

template <auto Value>
PyObject* constant(PyObject*) {
    return to_python(Value);
}

// The additions in the order of __all__; each later class or function takes its row
// at its place here.
constexpr Addition additions[] = {
    {"Board", class_object<PyBoard>},
    {"Game", class_object<PyGame>},
    {"Move", class_object<PyMove>},
    {"GameOutcome", class_object<PyGameOutcome>},
    {"GtpEngine", class_object<PyGtpEngine>},
    {nullptr, function_object<augment_symmetries_function>},
    {"BLACK", constant<int8_t(Player::Black)>},
    {"WHITE", constant<int8_t(Player::White)>},
    {"SPATIAL_INPUT_PLANES", constant<spatial_input_planes>},
    {"GLOBAL_INPUT_FEATURES", constant<global_input_features>},
};

// The module's __all__, made on the first addition.
PyObject* all_list(PyObject* module) {
    Ref all_name = Ref::steal(PyUnicode_InternFromString("__all__"));
    if (!all_name) throw_error_set();
    Ref all = Ref::steal(PyObject_GetAttr(module, all_name.get()));
    if (all) {
        if (!PyList_Check(all.get())) {
            set_not_instance_error(all.get(), "list");
            throw_error_set();
        }
        return all.release();
    }
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_error_set();
    PyErr_Clear();
    all = Ref::steal(checked(PyList_New(0)));
    if (PyObject_SetAttr(module, all_name.get(), all.get()) < 0) throw_error_set();
    return all.release();
}

// Appends the name to __all__ first, then sets the attribute.
void add(PyObject* module, PyObject* name, PyObject* value) {
    Ref all = Ref::steal(all_list(module));
    if (PyList_Append(all.get(), name) < 0) {
        Ref error = Ref::steal(PyErr_GetRaisedException());
        Ref description = Ref::steal(PyObject_Repr(error.get()));
        const char* text = description ? PyUnicode_AsUTF8(description.get()) : nullptr;
        PyErr_Clear();
        fail(std::string("could not append __name__ to __all__: ") + (text ? text : "unknown error"));
    }
    if (PyObject_SetAttr(module, name, value) < 0) throw_error_set();
}

void add_row(PyObject* module, const Addition& row) {
    Ref value = Ref::steal(row.make(module));
    if (!value) throw_error_set();
    Ref name;
    if (row.name != nullptr) {
        name = Ref::steal(checked(PyUnicode_FromString(row.name)));
    } else {
        Ref dunder_name = Ref::steal(PyUnicode_InternFromString("__name__"));
        if (!dunder_name) throw_error_set();
        name = Ref::steal(PyObject_GetAttr(value.get(), dunder_name.get()));
        if (!name) throw_error_set();
    }
    add(module, name.get(), value.get());
}

int exec_module(PyObject* module) {
    return call_frame([&]() -> int {
        if (!PyModule_Check(module)) {
            set_not_instance_error(module, "module");
            return -1;
        }
        for (const Addition& row : additions) add_row(module, row);
        return 0;
    });
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
    // The type objects are made once per process and shared by every module object.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "quovel_go", "", 0, nullptr, module_slots, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace quovel::python

PyMODINIT_FUNC PyInit_quovel_go() { return PyModuleDef_Init(&quovel::python::module_def); }
