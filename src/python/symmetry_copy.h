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

// A strided 2-D view: the element (row, col) is at origin + row * row_stride + col * col_stride.
struct StridedPlane {
    const std::byte* origin;
    ptrdiff_t row_stride;
    ptrdiff_t col_stride;

    const std::byte* at(int64_t row, int64_t col) const { return origin + row * row_stride + col * col_stride; }
};

inline constexpr ptrdiff_t word = sizeof(float);

inline void copy_word(float* to, const std::byte* from) { std::memcpy(to, from, sizeof(float)); }

inline void copy_forwards(const std::byte* from, int64_t count, float* to) {
    for (int64_t i = 0; i < count; ++i) copy_word(to + i, from + i * word);
}

// `count` elements that run downwards in memory from `from`.
inline void copy_backwards(const std::byte* from, int64_t count, float* to) {
    const std::byte* lowest = from - (count - 1) * word;
    for (int64_t i = 0; i < count; ++i) copy_word(to + i, lowest + (count - 1 - i) * word);
}

// Copies `rows` x `cols` elements of `src` into the contiguous `dst`, row after row.
// Rows that run forwards or backwards through memory are copied in tight loops, and
// a plane that is one such run in one piece.
inline void copy_rows(StridedPlane src, int64_t rows, int64_t cols, float* dst) {
    if (rows <= 0 || cols <= 0) return;
    const ptrdiff_t col_stride = cols == 1 ? word : src.col_stride;
    if (rows == 1 || src.row_stride == cols * col_stride) {
        if (col_stride == word) {
            std::memcpy(dst, src.origin, std::size_t(rows * cols) * sizeof(float));
            return;
        }
        if (col_stride == -word) {
            copy_backwards(src.origin, rows * cols, dst);
            return;
        }
    }
    for (int64_t r = 0; r < rows; ++r, dst += cols) {
        const std::byte* row = src.at(r, 0);
        if (col_stride == word) {
            copy_forwards(row, cols, dst);
        } else if (col_stride == -word) {
            copy_backwards(row, cols, dst);
        } else {
            for (int64_t c = 0; c < cols; ++c) copy_word(dst + c, row + c * col_stride);
        }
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
    return {0, source, origin, offset({1, 0}) - origin, offset({0, 1}) - origin};
}

// The read of the original plane out of the contiguous output plane of step `step`,
// which holds it under `s`.
inline PlaneRead original_in(Symmetry s, int64_t height, int64_t width, int step) {
    auto offset = [&](PlanePoint p) {
        const PlanePoint q = transform_point(s, height, width, p);
        return (q.row * width + q.col) * word;
    };
    const ptrdiff_t first = offset({0, 0});
    return {0, step, first, offset({1, 0}) - first, offset({0, 1}) - first};
}

// 0: the plane is one run through memory; 1: each row is a run; 2: elements apart.
inline int read_cost(const PlaneRead& read, int64_t height, int64_t width) {
    const ptrdiff_t col_stride = width == 1 ? word : read.col_stride;
    if (col_stride != word && col_stride != -word) return 2;
    return height == 1 || read.row_stride == width * col_stride ? 0 : 1;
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
    plan.steps[0] = {0, -1, 0, row_stride, col_stride};
    plan.count = 1;
    std::array<bool, 8> written{};
    written[0] = true;
    while (plan.count < n) {
        PlaneRead best{};
        int best_cost = 3;
        for (std::size_t done = 0; done < plan.count; ++done) {
            const std::size_t from = plan.steps[done].target;
            const PlaneRead original = original_in(symmetries[from], height, width, int(from));
            for (std::size_t s = 1; s < n; ++s) {
                if (written[s]) continue;
                PlaneRead read = read_under(symmetries[s], height, width, original.source, original.first,
                                            original.row_stride, original.col_stride);
                read.target = s;
                const int cost = read_cost(read, height, width);
                if (cost < best_cost) {
                    best = read;
                    best_cost = cost;
                }
            }
        }
        written[best.target] = true;
        plan.steps[plan.count++] = best;
    }
    return plan;
}

// Writes the height x width plane at `plane` under each symmetry of the plan: the
// plane under symmetry s goes to first + s * block.
inline void copy_symmetries(const SymmetryPlan& plan, const std::byte* plane, int64_t height, int64_t width,
                            float* first, int64_t block) {
    if (height <= 0 || width <= 0) return;
    for (std::size_t i = 0; i < plan.count; ++i) {
        const PlaneRead& step = plan.steps[i];
        const std::byte* base =
            step.source < 0 ? plane : reinterpret_cast<const std::byte*>(first + step.source * block);
        copy_rows({base + step.first, step.row_stride, step.col_stride}, height, width,
                  first + int64_t(step.target) * block);
    }
}

}  // namespace quovel
