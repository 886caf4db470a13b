#include "py_game_encode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "convert.h"
#include "encode/global_features.h"
#include "encode/plane_buffer.h"
#include "encode/spatial_planes.h"
#include "visit_words.h"

namespace quovel::python::game_encode {
namespace {

// Every entry is 0.0 or 1.0, and floats are immutable: the list holds a few objects of
// each value many times over. Entry i holds copy i % SHARES of its value. With one
// object of each value, the counts of two objects met in an irregular order make every
// later pass over the list (copying it, freeing it) several times slower than over a
// list of one object; with the copies taking turns, each object comes back at a steady
// stride and such passes run as fast as over `[0.0] * n`.
constexpr std::size_t SHARES = 16;

Ref zero_one_list(const PlaneBuffer& buffer) {
    const std::size_t n = buffer.size();
    std::array<Ref, SHARES> zeros, ones;
    std::array<Py_ssize_t, SHARES> zero_refs{}, one_refs{};
    for (std::size_t k = 0; k < SHARES; ++k) {
        zeros[k] = Ref::steal(checked(PyFloat_FromDouble(0.0)));
        ones[k] = Ref::steal(checked(PyFloat_FromDouble(1.0)));
        zero_refs[k] = Py_ssize_t(n / SHARES + (k < n % SHARES ? 1 : 0));
    }
    Ref list = Ref::steal(checked(PyList_New(Py_ssize_t(n))));
    PyObject** const items = reinterpret_cast<PyListObject*>(list.get())->ob_item;
    // All zeros first: one period, then doubling copies (a multiple of the period each).
    for (std::size_t i = 0; i < n && i < SHARES; ++i) items[i] = zeros[i].get();
    for (std::size_t filled = SHARES; filled < n; filled *= 2)
        std::memcpy(items + filled, items, std::min(filled, n - filled) * sizeof(PyObject*));
    buffer.for_each_one([&](std::size_t i) {
        const std::size_t k = i % SHARES;
        items[i] = ones[k].get();
        --zero_refs[k];
        ++one_refs[k];
    });
    // Nobody else holds these objects yet, so their counts can be raised in one step.
    for (std::size_t k = 0; k < SHARES; ++k) {
#ifdef Py_GIL_DISABLED
        for (Py_ssize_t r = 0; r < zero_refs[k]; ++r) Py_INCREF(zeros[k].get());
        for (Py_ssize_t r = 0; r < one_refs[k]; ++r) Py_INCREF(ones[k].get());
#else
        Py_SET_REFCNT(zeros[k].get(), Py_REFCNT(zeros[k].get()) + zero_refs[k]);
        Py_SET_REFCNT(ones[k].get(), Py_REFCNT(ones[k].get()) + one_refs[k]);
#endif
    }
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
