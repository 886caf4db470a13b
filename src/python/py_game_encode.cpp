#include "py_game_encode.h"

#include <cstddef>

#include "convert.h"
#include "encode/global_features.h"
#include "encode/plane_buffer.h"
#include "encode/spatial_planes.h"
#include "visit_words.h"

namespace quovel::python::game_encode {
namespace {

// Every entry is 0.0 or 1.0, and floats are immutable: the list holds one object of
// each, many times over. It starts as all zeros, made the way `[0.0] * n` is, and the
// ones are put in; the zero object loses the references the ones replace.
Ref zero_one_list(const PlaneBuffer& buffer) {
    Ref zero = Ref::steal(checked(PyFloat_FromDouble(0.0)));
    Ref one = Ref::steal(checked(PyFloat_FromDouble(1.0)));
    Ref single = Ref::steal(checked(PyList_New(1)));
    PyList_SET_ITEM(single.get(), 0, Py_NewRef(zero.get()));
    Ref list = Ref::steal(checked(PySequence_Repeat(single.get(), Py_ssize_t(buffer.size()))));
    PyObject* const list_object = list.get();
    PyObject* const one_object = one.get();
    Py_ssize_t ones = 0;
    buffer.for_each_one([&](size_t i) {
        PyList_SET_ITEM(list_object, Py_ssize_t(i), one_object);
        ++ones;
    });
    // Nobody else holds either object yet, so their counts can be moved in one step.
#ifdef Py_GIL_DISABLED
    for (Py_ssize_t i = 0; i < ones; ++i) {
        Py_INCREF(one_object);
        Py_DECREF(zero.get());
    }
#else
    Py_SET_REFCNT(one_object, Py_REFCNT(one_object) + ones);
    Py_SET_REFCNT(zero.get(), Py_REFCNT(zero.get()) - ones);
#endif
    return list;
}

}  // namespace

Ref encode_spatial_planes(PyGame& self) {
    return visit_words(self.inner, [](auto& game) {
        const PlaneBuffer buffer = quovel::encode_spatial_planes(game);
        Ref list = zero_one_list(buffer);
        Ref tuple = Ref::steal(checked(PyTuple_New(4)));
        PyTuple_SET_ITEM(tuple.get(), 0, list.release());
        PyTuple_SET_ITEM(tuple.get(), 1, to_python(std::size_t{SPATIAL_INPUT_PLANES}));
        PyTuple_SET_ITEM(tuple.get(), 2, to_python(std::size_t{buffer.height()}));
        PyTuple_SET_ITEM(tuple.get(), 3, to_python(std::size_t{buffer.width()}));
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
