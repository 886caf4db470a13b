// NumPy float32 arrays as call arguments and as results. Only numpy_array.cpp sees
// NumPy's C API; its array-API table is loaded once, on first use.
//
//   FloatArray<N>   argument: an ndarray (or subclass) of N dimensions whose element
//                   type NumPy counts as native float32, any strides, read in place
//   FloatBuffer     result: a C-ordered float32 buffer of the call, handed over to a
//                   new ndarray without a copy
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "convert.h"
#include "refs.h"

namespace quovel::python {

// The array stays referenced for the call; nothing here writes to it.
template <std::size_t N>
struct FloatArray {
    Ref array;
    const std::byte* data = nullptr;
    std::array<int64_t, N> shape{};
    std::array<ptrdiff_t, N> strides{};  // in bytes, any sign

    // The address of an element; only for indices inside the shape.
    const std::byte* at(std::array<int64_t, N> index) const {
        const std::byte* p = data;
        for (std::size_t i = 0; i < N; ++i) p += index[i] * strides[i];
        return p;
    }
};

// False with TypeError "argument '{name}': '{}' object is not an instance of 'ndarray'"
// when `object` is not such an array, or with the error of loading NumPy. An ndarray of
// another kind has what was required and given appended: " (float32 with 1 dimension
// required, got float64 with 2 dimensions)".
bool load_float_array(PyObject* object, const char* name, std::span<int64_t> shape, std::span<ptrdiff_t> strides,
                      Ref& array, const std::byte*& data);

template <std::size_t N>
struct Arg<FloatArray<N>> {
    FloatArray<N> value;
    bool load(PyObject* object, const char* name) {
        return load_float_array(object, name, value.shape, value.strides, value.array, value.data);
    }
    const FloatArray<N>& get() const { return value; }
};

struct FreeBuffer {
    void operator()(float* p) const { std::free(p); }
};

struct FloatBuffer {
    std::unique_ptr<float, FreeBuffer> data;
    std::array<int64_t, 4> shape{};
    int ndim = 0;
};

// An uninitialised buffer of the given C-ordered shape (up to four dimensions) for the
// output `name`. A byte count that overflows is an internal failure; a refused
// allocation raises MemoryError.
FloatBuffer allocate_float_buffer(const char* name, std::span<const int64_t> shape);

// A new writeable ndarray of exact type numpy.ndarray that takes the buffer over; its
// base frees the buffer when the array goes.
Ref float_array_result(FloatBuffer buffer);

}  // namespace quovel::python
