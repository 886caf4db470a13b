/*
 * Checks ndarray arguments and builds ndarray results for NumPy float32 data, loading NumPy's C
 * API through a Once on first need. load_float_array accepts only arrays with the expected number
 * of dimensions and native float32 elements. It copies out their shape, byte strides and data
 * address, so the data is read in place. A result takes two steps: allocate_float_buffer mallocs
 * an uninitialised C-ordered buffer, the caller fills it, and float_array_result wraps it in a new
 * ndarray whose base capsule frees it.
 */
#include "numpy_array.h"

#include <sys/mman.h>

#include <string>

// Must come before the NumPy include so that only the 2.0 API, without deprecated names, is
// declared.
#define NPY_NO_DEPRECATED_API NPY_2_0_API_VERSION
#include <numpy/arrayobject.h>

#include "internal_error.h"
#include "object.h"
#include "once.h"

namespace quovel::python {
namespace {

constexpr const char* array_class_name = "ndarray";
// PyCapsule_GetPointer checks this name, so making the capsule and freeing its buffer use the same
// constant.
constexpr const char* buffer_capsule_name = "quovel_go.float_buffer";

// Holds the array type once NumPy's table is loaded; a failed load is tried again by
// the next call.
constinit Once numpy_table;

bool numpy_loaded() {
    return numpy_table.get([]() -> PyObject* {
        // A failed import leaves its Python error set; returning null keeps the Once empty, so the
        // next call tries again.
        if (_import_array() < 0) return nullptr;
        // The Once needs a non-null new reference as its mark of success; the array type serves as
        // that mark.
        return Py_NewRef(reinterpret_cast<PyObject*>(&PyArray_Type));
    }) != nullptr;
}

bool is_native_float32(PyArrayObject* array) {
    PyArray_Descr* native = PyArray_DescrFromType(NPY_FLOAT32);
    if (native == nullptr) fail_null_result();
    // The comparison is against the machine's own float32 descriptor, so a byte-swapped float32
    // array counts as a mismatch.
    const bool same = PyArray_EquivTypes(PyArray_DESCR(array), native);
    Py_DECREF(native);
    return same;
}

std::string dimensions(int count) { return std::to_string(count) + (count == 1 ? " dimension" : " dimensions"); }

// "float64 with 2 dimensions". A byte order other than the machine's is named: such a
// float32 array is refused for that alone.
bool describe_array(PyArrayObject* array, std::string& out) {
    PyArray_Descr* dtype = PyArray_DESCR(array);
    Ref dtype_name = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(dtype), "name"));
    if (!dtype_name) return false;
    const char* name = PyUnicode_AsUTF8(dtype_name.get());
    if (name == nullptr) return false;
    const char* order = !PyArray_ISBYTESWAPPED(array) ? "" : dtype->byteorder == '>' ? "big-endian " : "little-endian ";
    out = order + std::string(name) + " with " + dimensions(PyArray_NDIM(array));
    return true;
}

void free_buffer(PyObject* capsule) { std::free(PyCapsule_GetPointer(capsule, buffer_capsule_name)); }

// Large buffers ask for huge pages, as NumPy's own allocator does: the first touch of
// a fresh page is a large share of the cost of filling it.
void advise_huge_pages(void* data, std::size_t bytes) {
    constexpr std::size_t page = 4096;
    constexpr std::size_t threshold = std::size_t{4} << 20;
    if (bytes < threshold) return;
    // madvise needs a page-aligned start, so the address is rounded up to the next 4096 boundary:
    // 0x1010 becomes 0x2000, while 0x2000 stays.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // a hint; failure changes nothing
}

}  // namespace

bool load_float_array(PyObject* object, const char* name, std::span<int64_t> shape, std::span<ptrdiff_t> strides,
                      Ref& array, const std::byte*& data) {
    if (!numpy_loaded()) return false;
    if (!PyArray_Check(object)) {
        set_not_instance_or_none_error(object, array_class_name);
        return conversion_failed(name);
    }
    auto* view = reinterpret_cast<PyArrayObject*>(object);
    if (PyArray_NDIM(view) != int(shape.size()) || !is_native_float32(view)) {
        std::string given;
        // If the description itself fails, its Python error is left set and is the one reported.
        if (describe_array(view, given)) {
            const std::string detail = "float32 with " + dimensions(int(shape.size())) + " required, got " + given;
            set_not_instance_error(object, array_class_name, detail.c_str());
        }
        return conversion_failed(name);
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        shape[i] = PyArray_DIM(view, int(i));
        strides[i] = PyArray_STRIDE(view, int(i));
    }
    data = reinterpret_cast<const std::byte*>(PyArray_BYTES(view));
    array = Ref::borrow(object);
    return true;
}

FloatBuffer allocate_float_buffer(const char* name, std::span<const int64_t> shape) {
    FloatBuffer buffer;
    if (shape.size() > buffer.shape.size()) fail("a float buffer has at most four dimensions");
    int64_t bytes = sizeof(float);
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // The byte count starts at 4 and is multiplied by each dimension, so shape {2, 3} gives 24
        // bytes. A negative dimension or an overflowing product fails, and a zero dimension gives
        // 0 bytes.
        if (shape[i] < 0 || __builtin_mul_overflow(bytes, shape[i], &bytes))
            fail(std::string("size of output '") + name + "' overflows");
        buffer.shape[i] = shape[i];
    }
    buffer.ndim = int(shape.size());
    // malloc(0) may answer null; one byte keeps null for a refusal.
    buffer.data.reset(static_cast<float*>(std::malloc(bytes > 0 ? std::size_t(bytes) : 1)));
    if (!buffer.data) {
        PyErr_NoMemory();
        throw_error_set();
    }
    advise_huge_pages(buffer.data.get(), std::size_t(bytes));
    return buffer;
}

Ref float_array_result(FloatBuffer buffer) {
    if (!numpy_loaded()) throw_error_set();
    // The capsule is made while buffer still owns the memory; ownership moves only once the
    // capsule exists.
    Ref holder = Ref::steal(PyCapsule_New(buffer.data.get(), buffer_capsule_name, free_buffer));
    if (!holder) fail_null_result();
    // From here on, the capsule's destructor frees the buffer.
    float* data = buffer.data.release();
    npy_intp dims[4];
    for (int i = 0; i < buffer.ndim; ++i) dims[i] = buffer.shape[std::size_t(i)];
    PyArray_Descr* descr = PyArray_DescrFromType(NPY_FLOAT32);
    if (descr == nullptr) fail_null_result();
    // Null strides give a C-contiguous layout, and NPY_ARRAY_CARRAY makes the array aligned and
    // writeable. The call takes over the descr reference.
    Ref array = Ref::steal(PyArray_NewFromDescr(&PyArray_Type, descr, buffer.ndim, dims, nullptr, data,
                                                NPY_ARRAY_CARRAY, nullptr));
    if (!array) fail_null_result();
    // The array takes over the capsule's reference, so holder lets go of it first.
    if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject*>(array.get()), holder.release()) < 0)
        fail_null_result();
    return array;
}

}  // namespace quovel::python
