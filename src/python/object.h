// The layout of every object of the module's classes and the making of their types.
//
// A native type C becomes a Python class by declaring
//     static constexpr const char* class_name = "Board";
//     static PyTypeObject* type_object();   // make_type<C>(class_spec): made once per process

// and its objects are Object<C>: the header, the borrow counter and the value, which
// the object owns and which holds no Python references (so no GC tracking).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "borrow.h"
#include "internal_error.h"
#include "once.h"

namespace quovel::python {

template <typename C>
struct Object {
    PyObject ob_base;
    BorrowCounter borrow;
    C value;
};

template <typename C>
concept PythonClass = requires {
    { C::class_name } -> std::convertible_to<const char*>;
    { C::type_object() } -> std::same_as<PyTypeObject*>;
};

// Where the type object of class C is kept once made.
template <typename C>
inline constinit Once class_type_once{};

template <typename C>
Object<C>* as_object(PyObject* self) {
    return reinterpret_cast<Object<C>*>(self);
}

// A new object of `type` holding `value`, free of borrows.
template <typename C>
PyObject* new_object_of(PyTypeObject* type, C&& value) {
    static_assert(std::is_nothrow_move_constructible_v<std::remove_cvref_t<C>>);
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) fail_null_result();
    auto* object = as_object<std::remove_cvref_t<C>>(self);
    std::construct_at(&object->borrow, 0);
    std::construct_at(&object->value, std::forward<C>(value));
    return self;
}

template <PythonClass C>
PyObject* new_object(C value) {
    PyTypeObject* type = C::type_object();
    if (type == nullptr) throw_error_set();
    return new_object_of(type, std::move(value));
}

template <typename C>
void dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    std::destroy_at(&as_object<C>(self)->value);
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types hold their type
}

// Sets TypeError "'{}' object is not an instance of '{}'" with the object's type name,
// None's included, followed by " ({detail})" when a detail is given.
void set_not_instance_error(PyObject* object, const char* class_name, const char* detail = nullptr);

// The same without a detail, but "'None' is not an instance of '{}'" for None: the
// text of receivers, module-class arguments, str arguments and arrays.
void set_not_instance_or_none_error(PyObject* object, const char* class_name);

template <PythonClass C>
[[gnu::always_inline]] inline bool is_instance(PyObject* object) {
    PyObject* made = class_type_once<C>.peek();
    if (made != nullptr && Py_TYPE(object) == reinterpret_cast<PyTypeObject*>(made)) [[likely]] return true;
    PyTypeObject* type = C::type_object();
    return type != nullptr && PyObject_TypeCheck(object, type);
}

struct ClassSpec {
    const char* name;            // bare class name, "Board"
    const char* qualified_name;  // "builtins.Board"
    int basic_size;
    PyType_Slot* slots;          // ends with {0, nullptr}
    bool instantiable;           // false: calling the class raises TypeError
};

// A new type object from its class description: not subclassable, no __dict__, no weak references,
// not GC-tracked, not immutable. On failure RuntimeError
// "An error occurred while initializing class {}" caused by the interpreter's error.
PyTypeObject* create_type(const ClassSpec& class_spec);

// The type object kept in `once`, made from class_spec on the first call and kept for
// the process; null with a Python exception set when it cannot be made.
inline PyTypeObject* type_once(Once& once, const ClassSpec& class_spec) {
    return reinterpret_cast<PyTypeObject*>(
        once.get([&] { return reinterpret_cast<PyObject*>(create_type(class_spec)); }));
}

// The same, kept where is_instance<C>() finds it without a call: the form to use.
template <typename C>
PyTypeObject* make_type(const ClassSpec& class_spec) {
    return type_once(class_type_once<C>, class_spec);
}

}  // namespace quovel::python
