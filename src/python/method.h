// Turns plain C++ functions into the entry points of Python methods and type slots.
//
// An instance method is a function whose first parameter is the receiver's native
// value: `const C&` takes a shared borrow, `C&` an exclusive one. A static method or
// constructor has no receiver. The other parameters are converted with Arg (convert.h)
// and the result with to_python. Every entry point runs the steps of a call in one
// order: bind the arguments, check the receiver, borrow it, convert the arguments in
// signature order, run the function, release the borrows, convert the result.
//
// A reader without arguments that returns a native value must not call the Python API:
// it is guarded by NativeSharedBorrow (borrow.h). One that builds Python objects while
// it reads returns a Ref, and holds a full shared borrow.
//
//   static constexpr Params<2> get_piece_params{"Board.get_piece()", {"col", "row"}};
//   instance_method<&get_piece, get_piece_params>("get_piece", "get_piece($self, col, row)\n--\n\n")
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binder.h"
#include "borrow.h"
#include "convert.h"
#include "internal_error.h"
#include "object.h"

namespace quovel::python {

inline constexpr Params<0> no_params{"", {}};

template <typename F>
struct FunctionTraits;
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <typename Tuple>
struct TupleTail;
template <typename Head, typename... Tail>
struct TupleTail<std::tuple<Head, Tail...>> {
    using type = std::tuple<Tail...>;
};

template <typename Tuple>
struct ArgsOf;
template <typename... A>
struct ArgsOf<std::tuple<A...>> {
    using type = std::tuple<ArgFor<A>...>;
};

template <typename T>
inline constexpr bool is_with_default_v = false;
template <typename T>
inline constexpr bool is_with_default_v<WithDefault<T>> = true;

// Parameters after the required ones must be declared WithDefault<T>: only those
// accept being left out.
template <typename ParamTuple, const auto& P>
constexpr bool defaults_declared() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return ((I < P.required || is_with_default_v<std::remove_cvref_t<std::tuple_element_t<I, ParamTuple>>>) &&
                ...);
    }(std::make_index_sequence<std::tuple_size_v<ParamTuple>>{});
}

template <typename Receiver>
using ReceiverClass = std::remove_cvref_t<Receiver>;
template <typename Receiver>
inline constexpr bool takes_exclusive = !std::is_const_v<std::remove_reference_t<Receiver>>;

// The borrow of the receiver. A reader without arguments whose result is a native
// value runs only native code while it holds the borrow (Python objects are made after
// it ends), which is what NativeSharedBorrow asks of its callers.
template <bool Exclusive, bool NativeOnly>
using BorrowOf = std::conditional_t<Exclusive, ExclusiveBorrow,
                                    std::conditional_t<NativeOnly, NativeSharedBorrow, SharedBorrow>>;

template <typename R>
inline constexpr bool is_native_result_v = !std::is_same_v<std::remove_cvref_t<R>, Ref> &&
                                           !std::is_same_v<std::remove_cvref_t<R>, PyObject*>;

// Converts bound[i] into the i-th Arg of `args`, in order, stopping at the first failure.
template <typename ArgTuple, std::size_t N>
bool load_args(ArgTuple& args, PyObject* const* bound, const std::array<const char*, N>& names) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (std::get<I>(args).load(bound[I], names[I]) && ...);
    }(std::make_index_sequence<std::tuple_size_v<ArgTuple>>{});
}

// Runs Fn(receiver..., converted args...) while the borrows are held, then converts the
// result after they are released. `receiver` is null for static functions.
template <auto Fn, const auto& P, typename Receiver>
PyObject* invoke(Object<std::remove_cvref_t<Receiver>>* object, PyObject* const* bound) {
    using Traits = FunctionTraits<decltype(Fn)>;
    using R = typename Traits::Result;
    using Rest = typename TupleTail<typename Traits::Args>::type;
    using Args = typename ArgsOf<Rest>::type;
    static_assert(std::tuple_size_v<Rest> == P.size, "parameter names do not match the function");
    static_assert(defaults_declared<Rest, P>(), "a parameter that may be left out is not WithDefault");
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    {
        BorrowOf<takes_exclusive<Receiver>, P.size == 0 && is_native_result_v<R>> borrow;
        if (!borrow.acquire(object->borrow)) return nullptr;
        Args args;
        if (!load_args(args, bound, P.names)) return nullptr;
        std::apply(
            [&](auto&... arg) {
                if constexpr (std::is_void_v<R>) {
                    Fn(object->value, arg.get()...);
                    result.emplace(true);
                } else {
                    result.emplace(Fn(object->value, arg.get()...));
                }
            },
            args);
    }
    if constexpr (std::is_void_v<R>) {
        return Py_NewRef(Py_None);
    } else {
        return to_python(std::move(*result));
    }
}

template <auto Fn, const auto& P>
PyObject* invoke_static(PyObject* const* bound) {
    using Traits = FunctionTraits<decltype(Fn)>;
    using R = typename Traits::Result;
    using Args = typename ArgsOf<typename Traits::Args>::type;
    static_assert(std::tuple_size_v<typename Traits::Args> == P.size, "parameter names do not match the function");
    static_assert(defaults_declared<typename Traits::Args, P>(), "a parameter that may be left out is not WithDefault");
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    {
        Args args;
        if (!load_args(args, bound, P.names)) return nullptr;
        std::apply(
            [&](auto&... arg) {
                if constexpr (std::is_void_v<R>) {
                    Fn(arg.get()...);
                    result.emplace(true);
                } else {
                    result.emplace(Fn(arg.get()...));
                }
            },
            args);
    }
    if constexpr (std::is_void_v<R>) {
        return Py_NewRef(Py_None);
    } else {
        return to_python(std::move(*result));
    }
}

template <typename C>
[[gnu::always_inline]] inline Object<C>* receiver(PyObject* self) {
    if (!is_instance<C>(self)) [[unlikely]] {
        if (!PyErr_Occurred()) set_not_instance_or_none_error(self, C::class_name);
        return nullptr;
    }
    return as_object<C>(self);
}

template <auto Fn>
using ReceiverOf = std::tuple_element_t<0, typename FunctionTraits<decltype(Fn)>::Args>;

// METH_NOARGS instance method, and the unary type slots (__str__, __repr__).
template <auto Fn>
PyObject* unary_entry(PyObject* self) {
    return call_frame([&]() -> PyObject* {
        using C = ReceiverClass<ReceiverOf<Fn>>;
        Object<C>* object = receiver<C>(self);
        if (object == nullptr) return nullptr;
        return invoke<Fn, no_params, ReceiverOf<Fn>>(object, nullptr);
    });
}

template <auto Fn>
PyObject* noargs_entry(PyObject* self, PyObject*) {
    return unary_entry<Fn>(self);
}

template <auto Fn, const auto& P>
PyObject* fastcall_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_frame([&]() -> PyObject* {
        using C = ReceiverClass<ReceiverOf<Fn>>;
        PyObject* bound[P.size];
        if (!bind(P.signature(), args, nargsf, kwnames, bound)) return nullptr;
        Object<C>* object = receiver<C>(self);
        if (object == nullptr) return nullptr;
        return invoke<Fn, P, ReceiverOf<Fn>>(object, bound);
    });
}

template <auto Fn>
PyObject* static_noargs_entry(PyObject*, PyObject*) {
    return call_frame([&]() -> PyObject* { return invoke_static<Fn, no_params>(nullptr); });
}

template <auto Fn, const auto& P>
PyObject* static_fastcall_entry(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_frame([&]() -> PyObject* {
        PyObject* bound[P.size];
        if (!bind(P.signature(), args, nargsf, kwnames, bound)) return nullptr;
        return invoke_static<Fn, P>(bound);
    });
}

// tp_new: Fn(converted args...) returns the native value of the new object.
template <auto Fn, const auto& P>
PyObject* constructor_entry(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return call_frame([&]() -> PyObject* {
        using Traits = FunctionTraits<decltype(Fn)>;
        using Args = typename ArgsOf<typename Traits::Args>::type;
        static_assert(defaults_declared<typename Traits::Args, P>(), "a parameter that may be left out is not WithDefault");
        PyObject* bound[P.size > 0 ? P.size : 1];
        if (!bind(P.signature(), args, kwargs, bound)) return nullptr;
        std::optional<typename Traits::Result> value;
        {
            Args converted;
            if (!load_args(converted, bound, P.names)) return nullptr;
            std::apply([&](auto&... arg) { value.emplace(Fn(arg.get()...)); }, converted);
        }
        return new_object_of(type, std::move(*value));
    });
}

// tp_hash: Fn returns an unsigned 64-bit hash, shown as a signed value with -1 made -2.
template <auto Fn>
Py_hash_t hash_entry(PyObject* self) {
    return call_frame([&]() -> Py_hash_t {
        using C = ReceiverClass<ReceiverOf<Fn>>;
        Object<C>* object = receiver<C>(self);
        if (object == nullptr) return -1;
        NativeSharedBorrow borrow;
        if (!borrow.acquire(object->borrow)) return -1;
        const auto hash = static_cast<Py_hash_t>(static_cast<uint64_t>(Fn(object->value)));
        return hash == -1 ? -2 : hash;
    });
}

// tp_richcompare for value classes: == by Eq(const C&, const C&), != as the negated
// truth of a full == comparison, orderings not implemented.
template <auto Eq>
PyObject* richcompare_entry(PyObject* self, PyObject* other, int op) {
    return call_frame([&]() -> PyObject* {
        using C = ReceiverClass<ReceiverOf<Eq>>;
        switch (op) {
            case Py_EQ: {
                Object<C>* object = receiver<C>(self);
                if (object == nullptr) return nullptr;
                if (!is_instance<C>(other)) return Py_NewRef(Py_NotImplemented);
                SharedBorrow mine, theirs;
                if (!mine.acquire(object->borrow) || !theirs.acquire(as_object<C>(other)->borrow))
                    return nullptr;
                return Py_NewRef(Eq(object->value, as_object<C>(other)->value) ? Py_True : Py_False);
            }
            case Py_NE: {
                Ref equal = Ref::steal(PyObject_RichCompare(self, other, Py_EQ));
                if (!equal) throw_error_set();
                const int truth = PyObject_IsTrue(equal.get());
                if (truth < 0) throw_error_set();
                return Py_NewRef(truth ? Py_False : Py_True);
            }
            case Py_LT:
            case Py_LE:
            case Py_GT:
            case Py_GE:
                return Py_NewRef(Py_NotImplemented);
            default:
                fail("invalid compareop");
        }
    });
}

// Method table rows. Without a parameter list the method takes no arguments.
template <auto Fn, const auto& P = no_params>
PyMethodDef instance_method(const char* name, const char* doc) {
    if constexpr (P.size == 0) {
        return {name, noargs_entry<Fn>, METH_NOARGS, doc};
    } else {
        return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fastcall_entry<Fn, P>)),
                METH_FASTCALL | METH_KEYWORDS, doc};
    }
}

template <auto Fn, const auto& P = no_params>
PyMethodDef static_method(const char* name, const char* doc) {
    if constexpr (P.size == 0) {
        return {name, static_noargs_entry<Fn>, METH_NOARGS | METH_STATIC, doc};
    } else {
        return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(static_fastcall_entry<Fn, P>)),
                METH_FASTCALL | METH_KEYWORDS | METH_STATIC, doc};
    }
}

// A function of the module (its receiver, the module, is not passed on).
template <auto Fn, const auto& P = no_params>
PyMethodDef module_function(const char* name, const char* doc) {
    PyMethodDef def = static_method<Fn, P>(name, doc);
    def.ml_flags &= ~METH_STATIC;
    return def;
}

inline constexpr PyMethodDef end_of_methods = {nullptr, nullptr, 0, nullptr};

}  // namespace quovel::python
