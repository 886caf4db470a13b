/*
 * Converts Python call arguments to native values; every loader returns false with an exception
 * set on failure. Most failures pass through conversion_failed, which hands an error that
 * is_internal_error recognises to raise_nested_internal_error, leaves other non-TypeError
 * exceptions raised as they are, and replaces a TypeError with one prefixed by the argument's
 * name. Integers are read through __index__ and the small ones range-checked into OverflowError.
 * Strings must be str with valid UTF-8, and string lists any non-str sequence of str.
 */
#include "convert.h"

#include <climits>

namespace quovel::python {
namespace {

constexpr const char* integer_range_message = "out of range integral type conversion attempted";

// False with an exception set when Python code run by the test raised the
// internal-error exception, which is never taken for an answer.
bool is_numpy_bool_type(PyTypeObject* type) {
    // If the name cannot be read, false is returned with that error still set; load_bool_slow then
    // forwards it through conversion_failed.
    Ref name = Ref::steal(PyType_GetName(type));
    if (!name) return false;
    if (!PyUnicode_EqualToUTF8(name.get(), "bool_") && !PyUnicode_EqualToUTF8(name.get(), "bool")) return false;
    // A metaclass may compute __module__; whatever it raises means "not NumPy's".
    Ref module = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
    if (!module) {
        // Any other error is dropped, leaving plain false with nothing set, so the caller reports
        // a not-bool TypeError.
        PyObject* error = PyErr_GetRaisedException();
        if (is_internal_error(error)) {
            PyErr_SetRaisedException(error);
        } else {
            Py_XDECREF(error);
        }
        return false;
    }
    // Only a str __module__ equal to "numpy" is accepted; a type with one of these names defined
    // elsewhere is refused.
    return PyUnicode_Check(module.get()) && PyUnicode_EqualToUTF8(module.get(), "numpy");
}

}  // namespace

bool conversion_failed(const char* name) {
    PyObject* error = PyErr_GetRaisedException();
    if (is_internal_error(error)) {
        raise_nested_internal_error(error);
        return false;
    }
    // Only an exact TypeError is rewrapped; its subclasses, other exceptions and the no-error case
    // are restored unchanged.
    if (error == nullptr || !Py_IS_TYPE(error, reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
        PyErr_SetRaisedException(error);
        return false;
    }
    Ref replaced = Ref::steal(error);
    // A TypeError reading "expected int" for argument "col" becomes "argument 'col': expected
    // int".
    Ref message = Ref::steal(PyUnicode_FromFormat("argument '%s': %S", name, replaced.get()));
    // If building the message or the new exception fails, that failure stays raised and the
    // original TypeError is released.
    if (!message) return false;
    Ref rewrapped = Ref::steal(PyObject_CallOneArg(PyExc_TypeError, message.get()));
    if (!rewrapped) return false;
    // Setting a cause also hides the context, so only a real one is carried over.
    if (PyObject* cause = PyException_GetCause(replaced.get())) PyException_SetCause(rewrapped.get(), cause);
    // Raised like every other error of a call: inside a handler, the exception being
    // handled becomes its context.
    PyErr_SetObject(PyExc_TypeError, rewrapped.get());
    return false;
}

bool load_uint64_slow(PyObject* object, const char* name, uint64_t& out) {
    // Floats and other objects without __index__ fail here with a TypeError that gets the
    // argument's name.
    Ref index = Ref::steal(PyNumber_Index(object));
    if (!index) return conversion_failed(name);
    const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
    // All bits set is also a real value, so only a pending error marks failure; a negative number
    // raises OverflowError, which conversion_failed leaves as it is.
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return conversion_failed(name);
    out = value;
    return true;
}

// The integer value of `object` within [low, high]; OverflowError outside.
bool load_small_int(PyObject* object, const char* name, long low, long high, long& out) {
    Ref index = Ref::steal(PyNumber_Index(object));
    if (!index) return conversion_failed(name);
    int overflow = 0;
    // Values beyond long set overflow instead of raising, and then meet the same OverflowError as
    // values outside [low, high].
    const long value = PyLong_AsLongAndOverflow(index.get(), &overflow);
    if (value == -1 && PyErr_Occurred()) return conversion_failed(name);
    // For load_uint8, 256 exceeds high 255 and -1 is below low 0; both raise OverflowError.
    if (overflow != 0 || value < low || value > high) {
        PyErr_SetString(PyExc_OverflowError, integer_range_message);
        return false;
    }
    out = value;
    return true;
}

bool load_int8(PyObject* object, const char* name, int8_t& out) {
    long value = 0;
    // The range check guarantees the narrowing cast cannot wrap.
    if (!load_small_int(object, name, INT8_MIN, INT8_MAX, value)) return false;
    out = int8_t(value);
    return true;
}

bool load_uint8(PyObject* object, const char* name, uint8_t& out) {
    long value = 0;
    if (!load_small_int(object, name, 0, UINT8_MAX, value)) return false;
    out = uint8_t(value);
    return true;
}

bool load_double_slow(PyObject* object, const char* name, double& out) {
    // -1.0 is a legal result, so only a pending error marks failure.
    const double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) return conversion_failed(name);
    out = value;
    return true;
}

bool load_bool_slow(PyObject* object, const char* name, bool& out) {
    PyTypeObject* type = Py_TYPE(object);
    // An error pending from the type test is forwarded; otherwise the object is reported as not a
    // bool.
    if (!is_numpy_bool_type(type)) {
        if (PyErr_Occurred()) return conversion_failed(name);
        set_not_instance_error(object, "bool");
        return conversion_failed(name);
    }
    // The type's nb_bool slot is called directly, so a type without one is an error rather than
    // counted true by the generic truth test.
    inquiry truth = type->tp_as_number != nullptr ? type->tp_as_number->nb_bool : nullptr;
    if (truth == nullptr) {
        PyErr_Format(PyExc_TypeError, "object of type '%S' does not define a '__bool__' conversion", type);
        return conversion_failed(name);
    }
    const int value = truth(object);
    // A negative result means the slot raised.
    if (value < 0) return conversion_failed(name);
    out = value != 0;
    return true;
}

namespace {

// The UTF-8 text of a str; false with the interpreter's error set (a lone surrogate).
bool utf8_of(PyObject* text, std::string& out) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) return false;
    // The size is in bytes and the copy keeps any embedded NUL.
    out.assign(data, std::size_t(size));
    return true;
}

}  // namespace

bool load_string(PyObject* object, const char* name, std::string& out) {
    if (!PyUnicode_Check(object)) {
        set_not_instance_or_none_error(object, "str");
        return conversion_failed(name);
    }
    // Text that has no UTF-8 form, such as a lone surrogate, fails here under the argument's name.
    if (!utf8_of(object, out)) return conversion_failed(name);
    return true;
}

bool load_string_list(PyObject* object, const char* name, std::vector<std::string>& out) {
    // A str is itself a sequence of str, so it is refused first; otherwise "ab" would bind as
    // ["a", "b"].
    if (PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "a str is not taken as a sequence of str");
        return conversion_failed(name);
    }
    if (!PySequence_Check(object)) {
        set_not_instance_error(object, "Sequence");
        return conversion_failed(name);
    }
    Ref iterator = Ref::steal(PyObject_GetIter(object));
    if (!iterator) return conversion_failed(name);
    // Items collect in a local vector, so out changes only once every item has converted.
    std::vector<std::string> texts;
    while (Ref item = Ref::steal(PyIter_Next(iterator.get()))) {
        // load_string has already named the argument, so its error is returned as it stands.
        if (!load_string(item.get(), name, texts.emplace_back())) return false;
    }
    // PyIter_Next returns null both at the end and on error; a pending error tells them apart.
    if (PyErr_Occurred()) return conversion_failed(name);
    out = std::move(texts);
    return true;
}

}  // namespace quovel::python
