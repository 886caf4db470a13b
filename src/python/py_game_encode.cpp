#include "py_game_encode.h"

#include <array>
#include <cstddef>
#include <vector>

#include "convert.h"
#include "encode/global_features.h"
#include "encode/plane_buffer.h"
#include "encode/spatial_planes.h"
#include "visit_words.h"

namespace quovel::python::game_encode {
namespace {

// Gives an object that nobody else holds yet `count` more references in one step.
void add_references(PyObject* fresh, std::size_t count) {
#ifdef Py_GIL_DISABLED
    for (std::size_t i = 0; i < count; ++i) Py_INCREF(fresh);
#else
    Py_SET_REFCNT(fresh, Py_REFCNT(fresh) + Py_ssize_t(count));
#endif
}

// Every entry is 0.0 or 1.0, and floats are immutable: the list holds one object of
// each, many times over.
Ref zero_one_list(const std::vector<float>& values) {
    Ref zero = Ref::steal(checked(PyFloat_FromDouble(0.0)));
    Ref one = Ref::steal(checked(PyFloat_FromDouble(1.0)));
    Ref list = Ref::steal(checked(PyList_New(Py_ssize_t(values.size()))));
    PyObject* const zero_object = zero.get();
    PyObject* const one_object = one.get();
    PyObject* const list_object = list.get();
    std::size_t ones = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool is_one = values[i] != 0.0f;
        PyList_SET_ITEM(list_object, Py_ssize_t(i), is_one ? one_object : zero_object);
        ones += is_one;
    }
    add_references(one_object, ones);
    add_references(zero_object, values.size() - ones);
    return list;
}

}  // namespace

Ref encode_spatial_planes(PyGame& self) {
    return visit_words(self.inner, [](auto& game) {
        const PlaneBuffer buffer = quovel::encode_spatial_planes(game);
        Ref list = zero_one_list(buffer.values);
        Ref tuple = Ref::steal(checked(PyTuple_New(4)));
        PyTuple_SET_ITEM(tuple.get(), 0, list.release());
        PyTuple_SET_ITEM(tuple.get(), 1, to_python(std::size_t{SPATIAL_INPUT_PLANES}));
        PyTuple_SET_ITEM(tuple.get(), 2, to_python(std::size_t{buffer.height}));
        PyTuple_SET_ITEM(tuple.get(), 3, to_python(std::size_t{buffer.width}));
        return tuple;
    });
}

Ref encode_global_state_features(PyGame& self) {
    return visit_words(self.inner, [](const auto& game) {
        const auto features = quovel::encode_global_state_features(game);
        Ref list = Ref::steal(checked(PyList_New(Py_ssize_t(features.size()))));
        for (std::size_t i = 0; i < features.size(); ++i)
            PyList_SET_ITEM(list.get(), Py_ssize_t(i), to_python(features[i]));
        return list;
    });
}

std::size_t spatial_input_plane_count(const PyGame&) { return SPATIAL_INPUT_PLANES; }

std::size_t global_input_feature_count(const PyGame&) { return GLOBAL_INPUT_FEATURES; }

}  // namespace quovel::python::game_encode
