// Board symmetries and the strided copies that apply them to float planes. Plain C++
// without the Python API, so the C++ tests can run it under the sanitizers.
//
// Sources are read through byte strides of any sign and alignment (a NumPy view);
// destinations are contiguous row-major planes. Values move as raw 32-bit words, so
// NaN payloads and negative zeros survive.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quovel {

struct Symmetry {
    uint64_t rotations;  // quarter turns, 0 to 3
    bool flip;           // columns mirrored before the turns
};

// Eight symmetries on a square board, four (identity, half turn and both mirrors) on
// any other; the order fixes the output blocks.
inline std::span<const Symmetry> board_symmetries(int64_t height, int64_t width) {
    static constexpr std::array<Symmetry, 8> square = {{
        {0, false}, {1, false}, {2, false}, {3, false}, {0, true}, {1, true}, {2, true}, {3, true},
    }};
    static constexpr std::array<Symmetry, 4> oblong = {{{0, false}, {2, false}, {0, true}, {2, true}}};
    if (height == width) return square;
    return oblong;
}

struct PlanePoint {
    int64_t row;
    int64_t col;
    bool operator==(const PlanePoint&) const = default;
};

// Where the value at `p` of a height x width plane goes under `s`.
inline PlanePoint transform_point(Symmetry s, int64_t height, int64_t width, PlanePoint p) {
    if (s.flip) p.col = width - 1 - p.col;
    if (height == width) {
        for (uint64_t i = 0; i < s.rotations; ++i) p = {width - 1 - p.col, p.row};
    } else if (s.rotations == 2) {
        p = {height - 1 - p.row, width - 1 - p.col};
    }
    return p;
}

// The inverse: which point of the input lands on `p` of the output.
inline PlanePoint source_point(Symmetry s, int64_t height, int64_t width, PlanePoint p) {
    if (height == width) {
        for (uint64_t i = 0; i < s.rotations; ++i) p = {p.col, width - 1 - p.row};
    } else if (s.rotations == 2) {
        p = {height - 1 - p.row, width - 1 - p.col};
    }
    if (s.flip) p.col = width - 1 - p.col;
    return p;
}

inline constexpr ptrdiff_t word = sizeof(float);

inline void copy_word(float* to, const std::byte* from) { std::memcpy(to, from, sizeof(float)); }

// Four words at once; GCC and Clang lower these to plain vector moves and shuffles.
using Words = uint32_t __attribute__((vector_size(16)));

inline Words load_words(const std::byte* from) {
    Words v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline void store_words(float* to, Words v) { std::memcpy(to, &v, sizeof v); }

inline void copy_forwards(const std::byte* from, int64_t count, float* to) {
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) store_words(to + i, load_words(from + i * word));
    for (; i < count; ++i) copy_word(to + i, from + i * word);
}

// `count` elements that run downwards in memory from `from`.
inline void copy_backwards(const std::byte* from, int64_t count, float* to) {
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Words v = load_words(from - (i + 3) * word);
        store_words(to + i, __builtin_shufflevector(v, v, 3, 2, 1, 0));
    }
    for (; i < count; ++i) copy_word(to + i, from - i * word);
}

// dst[r * dst_stride + c] gets the element at from + r * word + c * col_stride for r
// below rows and c below cols: a plane whose columns run through memory, read in four
// by four tiles that are turned in registers.
inline void copy_transposed(const std::byte* from, ptrdiff_t col_stride, int64_t rows, int64_t cols, float* dst,
                            int64_t dst_stride) {
    const int64_t full_rows = rows - rows % 4, full_cols = cols - cols % 4;
    for (int64_t r = 0; r < full_rows; r += 4) {
        for (int64_t c = 0; c < full_cols; c += 4) {
            const std::byte* p = from + r * word + c * col_stride;
            const Words a = load_words(p), b = load_words(p + col_stride), e = load_words(p + 2 * col_stride),
                        d = load_words(p + 3 * col_stride);
            const Words ab_low = __builtin_shufflevector(a, b, 0, 4, 1, 5);
            const Words ab_high = __builtin_shufflevector(a, b, 2, 6, 3, 7);
            const Words ed_low = __builtin_shufflevector(e, d, 0, 4, 1, 5);
            const Words ed_high = __builtin_shufflevector(e, d, 2, 6, 3, 7);
            float* out = dst + r * dst_stride + c;
            store_words(out, __builtin_shufflevector(ab_low, ed_low, 0, 1, 4, 5));
            store_words(out + dst_stride, __builtin_shufflevector(ab_low, ed_low, 2, 3, 6, 7));
            store_words(out + 2 * dst_stride, __builtin_shufflevector(ab_high, ed_high, 0, 1, 4, 5));
            store_words(out + 3 * dst_stride, __builtin_shufflevector(ab_high, ed_high, 2, 3, 6, 7));
        }
        for (int64_t c = full_cols; c < cols; ++c)
            for (int64_t k = 0; k < 4; ++k)
                copy_word(dst + (r + k) * dst_stride + c, from + (r + k) * word + c * col_stride);
    }
    for (int64_t r = full_rows; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) copy_word(dst + r * dst_stride + c, from + r * word + c * col_stride);
}

// How the elements of one plane are laid out for a read, from cheapest to dearest:
// the plane is one run through memory, forwards or backwards; each row is a run; each
// column runs upwards in memory (a transposition, copied in four by four tiles); the
// elements lie apart.
enum class ReadKind { forward_run, backward_run, forward_rows, backward_rows, transposed, scattered };

inline ReadKind read_kind(ptrdiff_t row_stride, ptrdiff_t col_stride, int64_t rows, int64_t cols) {
    if (cols == 1) col_stride = word;
    if (col_stride == word || col_stride == -word) {
        if (rows == 1 || row_stride == cols * col_stride)
            return col_stride == word ? ReadKind::forward_run : ReadKind::backward_run;
        return col_stride == word ? ReadKind::forward_rows : ReadKind::backward_rows;
    }
    return rows > 1 && row_stride == word ? ReadKind::transposed : ReadKind::scattered;
}

// Copies `planes` planes of rows x cols elements, the first at `from` and each next
// one `plane_stride` bytes on, into contiguous planes at `dst`, one after the other.
// The element (row, col) of a plane is at row * row_stride + col * col_stride from its
// start. `kind` must be read_kind() of these strides.
inline void copy_planes(ReadKind kind, const std::byte* from, ptrdiff_t plane_stride, int64_t planes,
                        ptrdiff_t row_stride, ptrdiff_t col_stride, int64_t rows, int64_t cols, float* dst) {
    if (rows <= 0 || cols <= 0 || planes <= 0) return;
    const int64_t area = rows * cols;
    switch (kind) {
        case ReadKind::forward_run:
            if (planes == 1 || plane_stride == area * word) {
                std::memcpy(dst, from, std::size_t(planes * area) * sizeof(float));
            } else {
                for (int64_t p = 0; p < planes; ++p)
                    std::memcpy(dst + p * area, from + p * plane_stride, std::size_t(area) * sizeof(float));
            }
            return;
        case ReadKind::backward_run:
            for (int64_t p = 0; p < planes; ++p) copy_backwards(from + p * plane_stride, area, dst + p * area);
            return;
        case ReadKind::transposed:
            for (int64_t p = 0; p < planes; ++p)
                copy_transposed(from + p * plane_stride, col_stride, rows, cols, dst + p * area, cols);
            return;
        case ReadKind::forward_rows:
            for (int64_t p = 0; p < planes; ++p)
                for (int64_t r = 0; r < rows; ++r)
                    copy_forwards(from + p * plane_stride + r * row_stride, cols, dst + p * area + r * cols);
            return;
        case ReadKind::backward_rows:
            for (int64_t p = 0; p < planes; ++p)
                for (int64_t r = 0; r < rows; ++r)
                    copy_backwards(from + p * plane_stride + r * row_stride, cols, dst + p * area + r * cols);
            return;
        case ReadKind::scattered:
            for (int64_t p = 0; p < planes; ++p) {
                for (int64_t r = 0; r < rows; ++r) {
                    const std::byte* row = from + p * plane_stride + r * row_stride;
                    float* out = dst + p * area + r * cols;
                    for (int64_t c = 0; c < cols; ++c) copy_word(out + c, row + c * col_stride);
                }
            }
            return;
    }
}

// One step of a plan: the plane of symmetry `target` read from the input plane
// (source -1) or from the plane of an earlier step's target. Offsets and strides are
// in bytes.
struct PlaneRead {
    std::size_t target;
    int source;
    ptrdiff_t first;
    ptrdiff_t row_stride;
    ptrdiff_t col_stride;
    ReadKind kind;
};

// The steps that write one plane under every symmetry of a list; the same for every
// plane of an array, so they are worked out once per array.
struct SymmetryPlan {
    std::array<PlaneRead, 8> steps{};
    std::size_t count = 0;
};

// The read that gives, at (row, col), the value that `s` moves to (row, col), from a
// plane whose element (r, c) is at first + r * row_stride + c * col_stride.
inline PlaneRead read_under(Symmetry s, int64_t height, int64_t width, int source, ptrdiff_t first,
                            ptrdiff_t row_stride, ptrdiff_t col_stride) {
    auto offset = [&](PlanePoint p) {
        const PlanePoint q = source_point(s, height, width, p);
        return first + q.row * row_stride + q.col * col_stride;
    };
    const ptrdiff_t origin = offset({0, 0});
    const ptrdiff_t down = offset({1, 0}) - origin, right = offset({0, 1}) - origin;
    return {0, source, origin, down, right, read_kind(down, right, height, width)};
}

// The read of the original plane out of the contiguous output plane of step `step`,
// which holds it under `s`.
inline PlaneRead original_in(Symmetry s, int64_t height, int64_t width, int step) {
    auto offset = [&](PlanePoint p) {
        const PlanePoint q = transform_point(s, height, width, p);
        return (q.row * width + q.col) * word;
    };
    const ptrdiff_t first = offset({0, 0});
    const ptrdiff_t down = offset({1, 0}) - first, right = offset({0, 1}) - first;
    return {0, step, first, down, right, read_kind(down, right, height, width)};
}

// The first symmetry, the identity, reads the input through its strides. Each further
// step takes, among the symmetries not yet written and the planes already written
// (contiguous and in cache), the cheapest read: whole runs (half turns, mirrors of
// mirrors) before row runs before a transposition, which is needed at most once.
inline SymmetryPlan plan_symmetries(std::span<const Symmetry> symmetries, int64_t height, int64_t width,
                                    ptrdiff_t row_stride, ptrdiff_t col_stride) {
    SymmetryPlan plan;
    const std::size_t n = std::min(symmetries.size(), plan.steps.size());
    if (n == 0) return plan;
    plan.steps[0] = {0, -1, 0, row_stride, col_stride, read_kind(row_stride, col_stride, height, width)};
    plan.count = 1;
    std::array<bool, 8> written{};
    written[0] = true;
    while (plan.count < n) {
        PlaneRead best{};
        best.kind = ReadKind::scattered;
        bool found = false;
        for (std::size_t done = 0; done < plan.count; ++done) {
            const std::size_t from = plan.steps[done].target;
            const PlaneRead original = original_in(symmetries[from], height, width, int(from));
            for (std::size_t s = 1; s < n; ++s) {
                if (written[s]) continue;
                PlaneRead read = read_under(symmetries[s], height, width, original.source, original.first,
                                            original.row_stride, original.col_stride);
                read.target = s;
                if (!found || read.kind < best.kind) {
                    best = read;
                    found = true;
                }
            }
        }
        written[best.target] = true;
        plan.steps[plan.count++] = best;
    }
    return plan;
}

// Runs the steps of the plan from `first_step` on for `planes` height x width planes,
// the first at `input` and each next one `plane_stride` bytes on: plane p under
// symmetry s goes to first + s * block + p * height * width.
inline void copy_steps(const SymmetryPlan& plan, std::size_t first_step, const std::byte* input,
                       ptrdiff_t plane_stride, int64_t planes, int64_t height, int64_t width, float* first,
                       int64_t block) {
    if (height <= 0 || width <= 0) return;
    const int64_t area = height * width;
    for (std::size_t i = first_step; i < plan.count; ++i) {
        const PlaneRead& step = plan.steps[i];
        const std::byte* from = step.source < 0 ? input + step.first
                                                : reinterpret_cast<const std::byte*>(first + step.source * block) +
                                                      step.first;
        const ptrdiff_t stride = step.source < 0 ? plane_stride : area * word;
        copy_planes(step.kind, from, stride, planes, step.row_stride, step.col_stride, height, width,
                    first + int64_t(step.target) * block);
    }
}

inline void copy_symmetries(const SymmetryPlan& plan, const std::byte* input, ptrdiff_t plane_stride,
                            int64_t planes, int64_t height, int64_t width, float* first, int64_t block) {
    copy_steps(plan, 0, input, plane_stride, planes, height, width, first, block);
}

// A batch of samples of `planes` height x width planes each, read through byte strides.
struct PlaneBatch {
    const std::byte* data;
    ptrdiff_t sample_stride;
    ptrdiff_t plane_stride;
    ptrdiff_t row_stride;
    ptrdiff_t col_stride;
    int64_t samples;
    int64_t planes;
    int64_t height;
    int64_t width;
};

// Writes every sample of the batch under every symmetry of the list, whose first is the
// identity: plane p of sample b under symmetry s goes to
// out + (s * samples + b) * sample_size + p * height * width. Sample by sample, so the
// planes other symmetries copy from are still in cache.
//
// When samples lie next to each other in memory and the elements of a plane far apart
// (an array in Fortran order), the identity planes of sixteen samples are gathered
// together, so each line of the input is fetched once.
inline void copy_batch_symmetries(std::span<const Symmetry> symmetries, const PlaneBatch& in, float* out,
                                  int64_t sample_size) {
    const SymmetryPlan plan = plan_symmetries(symmetries, in.height, in.width, in.row_stride, in.col_stride);
    if (in.samples <= 0 || in.planes <= 0 || in.height <= 0 || in.width <= 0 || plan.count == 0) return;
    constexpr int64_t group = 16;
    const int64_t area = in.height * in.width;
    const int64_t block = in.samples * sample_size;
    const bool interleaved = plan.steps[0].kind == ReadKind::scattered && in.sample_stride != 0 &&
                             in.sample_stride >= -4 * word && in.sample_stride <= 4 * word;
    for (int64_t b0 = 0; b0 < in.samples; b0 += group) {
        const int64_t count = std::min(group, in.samples - b0);
        const std::byte* samples = in.data + b0 * in.sample_stride;
        float* outs = out + b0 * sample_size;
        if (interleaved) {
            for (int64_t p = 0; p < in.planes; ++p)
                for (int64_t r = 0; r < in.height; ++r) {
                    const std::byte* row = samples + p * in.plane_stride + r * in.row_stride;
                    float* to = outs + p * area + r * in.width;
                    if (in.sample_stride == word) {
                        // the rows of this board row across the samples, as one transposition
                        copy_transposed(row, in.col_stride, count, in.width, to, sample_size);
                        continue;
                    }
                    for (int64_t c = 0; c < in.width; ++c)
                        for (int64_t k = 0; k < count; ++k)
                            copy_word(to + k * sample_size + c, row + k * in.sample_stride + c * in.col_stride);
                }
        }
        for (int64_t k = 0; k < count; ++k) {
            copy_steps(plan, interleaved ? 1 : 0, samples + k * in.sample_stride, in.plane_stride, in.planes,
                       in.height, in.width, outs + k * sample_size, block);
        }
    }
}

}  // namespace quovel
