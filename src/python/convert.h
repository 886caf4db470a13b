// Conversions between Python objects and native values.
//
// Arguments: Arg<T> converts one bound argument for a parameter of C++ type T and
// keeps whatever the call must hold while it runs (the shared borrow of an object
// argument). load() returns false with a Python exception set; a TypeError is
// re-raised as "argument '{name}': {message}".
//
//   uint64_t             unsigned integer: int or __index__; the interpreter's OverflowError
//   int8_t               signed byte: OverflowError "out of range integral type conversion attempted"
//   uint8_t              unsigned byte, 0 to 255: the same OverflowError outside
//   double               float: float, int, __float__ or __index__
//   bool                 exactly True or False, or NumPy's boolean scalar
//   std::string          str, as UTF-8
//   std::vector<std::string>  a sequence of str (a str itself is refused), each as UTF-8
//   std::optional<T>     None, or T
//   const C&             an object of the module class C, shared borrow held for the call
//   PyObject*            any object, passed on as a borrowed reference
//   WithDefault<T>       a T that the caller may leave out (Params::required below the count)
//
// Results: to_python(value) returns a new reference; it never returns null (a failed
// allocation aborts the call as an internal failure).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "borrow.h"
#include "internal_error.h"
#include "object.h"
#include "refs.h"

namespace quovel::python {

// Finishes a failed conversion of parameter `name`; always returns false.
bool conversion_failed(const char* name);

// Non-inline halves of the argument kinds, off the fast paths.
bool load_uint64_slow(PyObject* object, const char* name, uint64_t& out);
bool load_int8(PyObject* object, const char* name, int8_t& out);
bool load_uint8(PyObject* object, const char* name, uint8_t& out);
bool load_double_slow(PyObject* object, const char* name, double& out);
bool load_bool_slow(PyObject* object, const char* name, bool& out);
bool load_string(PyObject* object, const char* name, std::string& out);
bool load_string_list(PyObject* object, const char* name, std::vector<std::string>& out);

// Python's float rounded to the nearest 32-bit float; beyond the largest float it is an
// infinity, spelled out so that no out-of-range conversion is left to the compiler.
inline float to_float32(double value) {
    constexpr double overflow = 0x1.ffffffp127;  // halfway from the largest float to 2^128
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    return float(value);
}

template <typename T>
struct Arg;

template <>
struct Arg<uint64_t> {
    uint64_t value = 0;
    bool load(PyObject* object, const char* name) {
        if (PyLong_CheckExact(object)) [[likely]] {
            auto* number = reinterpret_cast<PyLongObject*>(object);
            if (PyUnstable_Long_IsCompact(number)) {
                const Py_ssize_t v = PyUnstable_Long_CompactValue(number);
                if (v >= 0) {
                    value = uint64_t(v);
                    return true;
                }
            }
        }
        return load_uint64_slow(object, name, value);
    }
    uint64_t get() const { return value; }
};

template <>
struct Arg<int8_t> {
    int8_t value = 0;
    bool load(PyObject* object, const char* name) {
        if (PyLong_CheckExact(object)) [[likely]] {
            auto* number = reinterpret_cast<PyLongObject*>(object);
            if (PyUnstable_Long_IsCompact(number)) {
                const Py_ssize_t v = PyUnstable_Long_CompactValue(number);
                if (v >= -128 && v <= 127) {
                    value = int8_t(v);
                    return true;
                }
            }
        }
        return load_int8(object, name, value);
    }
    int8_t get() const { return value; }
};

template <>
struct Arg<uint8_t> {
    uint8_t value = 0;
    bool load(PyObject* object, const char* name) { return load_uint8(object, name, value); }
    uint8_t get() const { return value; }
};

template <>
struct Arg<double> {
    double value = 0;
    bool load(PyObject* object, const char* name) {
        if (PyFloat_CheckExact(object)) [[likely]] {
            value = PyFloat_AS_DOUBLE(object);
            return true;
        }
        return load_double_slow(object, name, value);
    }
    double get() const { return value; }
};

template <>
struct Arg<bool> {
    bool value = false;
    bool load(PyObject* object, const char* name) {
        if (object == Py_True || object == Py_False) [[likely]] {
            value = object == Py_True;
            return true;
        }
        return load_bool_slow(object, name, value);
    }
    bool get() const { return value; }
};

template <>
struct Arg<std::string> {
    std::string value;
    bool load(PyObject* object, const char* name) { return load_string(object, name, value); }
    std::string get() const { return value; }
};

template <>
struct Arg<std::vector<std::string>> {
    std::vector<std::string> value;
    bool load(PyObject* object, const char* name) { return load_string_list(object, name, value); }
    std::vector<std::string> get() const { return value; }
};

template <typename T>
struct Arg<std::optional<T>> {
    Arg<T> inner;
    bool present = false;
    bool load(PyObject* object, const char* name) {
        if (object == Py_None) return true;
        present = true;
        return inner.load(object, name);
    }
    std::optional<T> get() const { return present ? std::optional<T>(inner.get()) : std::nullopt; }
};

template <PythonClass C>
struct Arg<const C&> {
    SharedBorrow borrow;
    const C* value = nullptr;
    bool load(PyObject* object, const char* name) {
        if (!is_instance<C>(object)) {
            set_not_instance_or_none_error(object, C::class_name);
            return conversion_failed(name);
        }
        Object<C>* target = as_object<C>(object);
        if (!borrow.acquire(target->borrow)) return false;
        value = &target->value;
        return true;
    }
    const C& get() const { return *value; }
};

template <>
struct Arg<PyObject*> {
    PyObject* value = nullptr;
    bool load(PyObject* object, const char*) {
        value = object;
        return true;
    }
    PyObject* get() const { return value; }
};

// A parameter with a default: `given` is empty when the caller left it out, and the
// function applies its default.
template <typename T>
struct WithDefault {
    std::optional<T> given;
};

template <typename T>
struct Arg<WithDefault<T>> {
    Arg<T> inner;
    bool present = false;
    bool load(PyObject* object, const char* name) {
        if (object == nullptr) return true;  // left out by the caller
        present = true;
        return inner.load(object, name);
    }
    WithDefault<T> get() const { return {present ? std::optional<T>(inner.get()) : std::nullopt}; }
};

// The Arg for a parameter declared as P: class objects by const reference, the rest by value.
template <typename P>
using ArgFor = std::conditional_t<PythonClass<std::remove_cvref_t<P>>, Arg<const std::remove_cvref_t<P>&>,
                                  Arg<std::remove_cvref_t<P>>>;

template <typename T>
inline constexpr bool is_optional_v = false;
template <typename T>
inline constexpr bool is_optional_v<std::optional<T>> = true;
template <typename T>
inline constexpr bool is_tuple_like_v = false;
template <typename... T>
inline constexpr bool is_tuple_like_v<std::tuple<T...>> = true;
template <typename A, typename B>
inline constexpr bool is_tuple_like_v<std::pair<A, B>> = true;
template <typename T>
inline constexpr bool is_vector_v = false;
template <typename T>
inline constexpr bool is_vector_v<std::vector<T>> = true;

inline PyObject* checked(PyObject* object) {
    if (object == nullptr) [[unlikely]] fail_null_result();
    return object;
}

template <typename T>
PyObject* to_python(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, Ref>) {
        return checked(value.release());
    } else if constexpr (std::is_same_v<V, bool>) {
        return Py_NewRef(value ? Py_True : Py_False);
    } else if constexpr (std::is_integral_v<V> && sizeof(V) < sizeof(long)) {
        return checked(PyLong_FromLong(static_cast<long>(value)));
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        return checked(PyLong_FromLongLong(static_cast<long long>(value)));
    } else if constexpr (std::is_integral_v<V>) {
        return checked(PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(value)));
    } else if constexpr (std::is_floating_point_v<V>) {
        return checked(PyFloat_FromDouble(static_cast<double>(value)));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        const std::string_view text = value;
        return checked(PyUnicode_FromStringAndSize(text.data(), Py_ssize_t(text.size())));
    } else if constexpr (is_optional_v<V>) {
        if (!value.has_value()) return Py_NewRef(Py_None);
        return to_python(std::forward<T>(value).value());
    } else if constexpr (is_tuple_like_v<V>) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            Ref tuple = Ref::steal(checked(PyTuple_New(sizeof...(I))));
            (PyTuple_SET_ITEM(tuple.get(), I, to_python(std::get<I>(std::forward<T>(value)))), ...);
            return tuple.release();
        }(std::make_index_sequence<std::tuple_size_v<V>>{});
    } else if constexpr (is_vector_v<V>) {
        Ref list = Ref::steal(checked(PyList_New(Py_ssize_t(value.size()))));
        Py_ssize_t i = 0;
        for (auto&& item : value) PyList_SET_ITEM(list.get(), i++, to_python(std::move(item)));
        return list.release();
    } else if constexpr (PythonClass<V>) {
        return new_object(V(std::forward<T>(value)));
    } else {
        static_assert(sizeof(V) == 0, "no Python conversion for this result type");
    }
}

}  // namespace quovel::python
