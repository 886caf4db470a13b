/*
 * Checks the board symmetry copier. board_symmetries lists the symmetries a board shape allows,
 * and transform_point and source_point map a point in each direction. plan_symmetries turns a list
 * and a source layout into steps, and copy_symmetries and copy_batch_symmetries write one
 * transformed copy per symmetry. Inputs sit in memory at byte strides that may be positive,
 * negative, zero or unaligned, and every output is compared bit for bit against out[transform(p)]
 * = in[p]. Outputs are filled with guard words beforehand, so any write outside a plane block or a
 * sample changes a guard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "augment/symmetry_copy.h"

using namespace quovel;

namespace {

// Shapes are given height first. The list mixes squares with oblong boards in both orientations,
// and with single rows and single columns.
struct Size {
    int64_t height;
    int64_t width;
};

constexpr Size sizes[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {19, 19}, {2, 3}, {3, 2}, {1, 5}, {5, 1}, {9, 13}, {13, 9}};

// Label for failure messages; for example, {9, 13} with symmetry 2 gives "9x13 symmetry 2".
std::string name(Size size, std::size_t s) {
    return std::to_string(size.height) + "x" + std::to_string(size.width) + " symmetry " + std::to_string(s);
}

// Planes stored at byte strides of either sign inside a buffer that holds exactly the
// bytes they address, so the sanitizer sees any read outside them.
struct StoredPlanes {
    // Holds exactly the bytes the strides address, plus the width of the last value; bytes between
    // written points keep the fill.
    std::vector<std::byte> bytes;
    // Address of point (plane 0, row 0, column 0), which lies inside bytes rather than at its
    // start when any stride is negative.
    const std::byte* origin;

    StoredPlanes(Size size, int64_t planes, ptrdiff_t plane_stride, ptrdiff_t row_stride, ptrdiff_t col_stride) {
        ptrdiff_t low = 0, high = 0;
        // Each offset is linear in plane, row and column, so its extremes lie at the corners of
        // the index box. Trying index 0 and the last index on each axis gives low <= 0 <= high.
        for (ptrdiff_t p : {ptrdiff_t{0}, (planes - 1) * plane_stride})
            for (ptrdiff_t r : {ptrdiff_t{0}, (size.height - 1) * row_stride})
                for (ptrdiff_t c : {ptrdiff_t{0}, (size.width - 1) * col_stride}) {
                    low = std::min(low, p + r + c);
                    high = std::max(high, p + r + c);
                }
        // The highest offset is where a four-byte value starts, hence the extra sizeof(float).
        // With height 2, width 3 and strides {-12, 4}, low is -12 and high is 8, so 24 bytes are
        // kept.
        bytes.assign(std::size_t(high - low) + sizeof(float), std::byte{0xEE});
        // In that example origin is bytes.data() + 12: row 0 fills bytes 12 to 23 and row 1 fills
        // bytes 0 to 11.
        origin = bytes.data() - low;
        for (int64_t p = 0; p < planes; ++p)
            for (int64_t r = 0; r < size.height; ++r)
                for (int64_t c = 0; c < size.width; ++c) {
                    const uint32_t word = value(size, p, r, c);
                    // memcpy is used because odd strides put values at unaligned addresses. A zero
                    // row stride writes every row to the same place, so the last row written
                    // stays.
                    std::memcpy(bytes.data() - low + p * plane_stride + r * row_stride + c * col_stride, &word,
                                sizeof word);
                }
    }

    // Distinct per point; some are NaN patterns, which must arrive unchanged.
    static uint32_t value(Size size, int64_t p, int64_t r, int64_t c) {
        // Taking height and width lets the checks recompute the expected word from (p, r, c)
        // alone.
        return 0x7FC00000u + uint32_t(((p * size.height + r) * size.width + c) * 7);
    }
};

// Plane layouts by their strides in bytes, for a plane of the given width and height.
std::vector<std::pair<ptrdiff_t, ptrdiff_t>> layouts(Size size) {
    // w is the byte length of a row of four-byte values and h that of a column, so {w, 4} is dense
    // row order and {4, h} is dense column order.
    const ptrdiff_t w = size.width * 4, h = size.height * 4;
    return {
        {w, 4},            // rows
        {4, h},            // columns (Fortran order)
        {-w, 4},           // rows upside down
        {w, -4},           // each row reversed
        {-w, -4},          // both
        {2 * w + 12, 8},   // a step of two and padding
        {w + 1, 4 * size.height * size.width + h + 3},  // odd byte strides, unaligned
        {0, 4},            // every row the same
    };
}

}  // namespace

// Square boards get eight symmetries, even 1x1. Oblong boards get four, only those without a
// quarter turn, which would swap height and width.
TEST(SymmetryCopy, ListsFollowTheBoardShape) {
    EXPECT_EQ(board_symmetries(19, 19).size(), 8u);
    EXPECT_EQ(board_symmetries(1, 1).size(), 8u);
    const auto oblong = board_symmetries(9, 13);
    ASSERT_EQ(oblong.size(), 4u);
    const Symmetry expected[] = {{0, false}, {2, false}, {0, true}, {2, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(oblong[i].rotations, expected[i].rotations);
        EXPECT_EQ(oblong[i].flip, expected[i].flip);
    }
    const auto square = board_symmetries(4, 4);
    for (std::size_t i = 0; i < 8; ++i) {
        // On a square board the list runs rotations 0 to 3 unflipped, then the same four flipped.
        EXPECT_EQ(square[i].rotations, i % 4);
        EXPECT_EQ(square[i].flip, i >= 4);
    }
}

TEST(SymmetryCopy, SourcePointUndoesTransformPoint) {
    for (Size size : sizes) {
        const auto list = board_symmetries(size.height, size.width);
        for (std::size_t s = 0; s < list.size(); ++s) {
            // Marks each target point. Every source point landing in bounds, with all targets hit,
            // shows the transform is a bijection.
            std::vector<bool> hit(std::size_t(size.height * size.width), false);
            for (int64_t r = 0; r < size.height; ++r)
                for (int64_t c = 0; c < size.width; ++c) {
                    const PlanePoint to = transform_point(list[s], size.height, size.width, {r, c});
                    ASSERT_TRUE(to.row >= 0 && to.row < size.height && to.col >= 0 && to.col < size.width)
                        << name(size, s);
                    EXPECT_EQ(source_point(list[s], size.height, size.width, to), (PlanePoint{r, c})) << name(size, s);
                    hit[std::size_t(to.row * size.width + to.col)] = true;
                }
            EXPECT_TRUE(std::all_of(hit.begin(), hit.end(), [](bool b) { return b; })) << name(size, s);
        }
    }
}

TEST(SymmetryCopy, QuarterTurnOfTwoByTwo) {
    // rows [a, b], [c, d] turn into [b, d], [a, c]
    EXPECT_EQ(transform_point({1, false}, 2, 2, {0, 0}), (PlanePoint{1, 0}));
    EXPECT_EQ(transform_point({1, false}, 2, 2, {0, 1}), (PlanePoint{0, 0}));
    // A flip alone mirrors columns on a 2x3 board, sending (1, 0) to (1, 2); with two turns added,
    // (0, 0) lands at (1, 0).
    EXPECT_EQ(transform_point({0, true}, 2, 3, {1, 0}), (PlanePoint{1, 2}));
    EXPECT_EQ(transform_point({2, true}, 2, 3, {0, 0}), (PlanePoint{1, 0}));
}

// Every plane under every symmetry against the plain rule out[transform(p)] = in[p],
// from every layout, one plane and three at a time, into blocks separated by guard
// words that must stay untouched.
TEST(SymmetryCopy, EveryLayoutAndSymmetryMatchesThePointRule) {
    // Output floats start with this bit pattern, so slots left untouched can be told apart from
    // written ones.
    constexpr uint32_t guard = 0xDEADBEEF;
    for (Size size : sizes) {
        const auto list = board_symmetries(size.height, size.width);
        const int64_t area = size.height * size.width;
        for (auto [row_stride, col_stride] : layouts(size)) {
            // Bytes spanned by one plane plus a float. Used as the plane stride, it keeps planes
            // from overlapping; the descending case adds 5 so its stride is odd too.
            const ptrdiff_t extent = std::abs(row_stride) * size.height + std::abs(col_stride) * size.width + 4;
            // Covers one plane with plane stride 0, three planes ascending, and three planes
            // descending.
            for (auto [planes, plane_stride] : {std::pair<int64_t, ptrdiff_t>{1, 0}, {3, extent}, {3, -extent - 5}}) {
                // Each symmetry's output block holds all its planes, then three guard slots.
                const int64_t block = planes * area + 3;
                const StoredPlanes stored(size, planes, plane_stride, row_stride, col_stride);
                const SymmetryPlan plan = plan_symmetries(list, size.height, size.width, row_stride, col_stride);
                ASSERT_EQ(plan.count, list.size());
                std::vector<float> out(std::size_t(block) * list.size());
                std::vector<uint32_t> words(out.size(), guard);
                // The guard goes in as raw bits, because assigning it as a float would convert its
                // numeric value instead of keeping the pattern.
                std::memcpy(out.data(), words.data(), out.size() * sizeof(float));
                copy_symmetries(plan, stored.origin, plane_stride, planes, size.height, size.width, out.data(), block);
                // Read back as words so that values with NaN patterns compare exactly, where float
                // equality would fail.
                std::memcpy(words.data(), out.data(), out.size() * sizeof(float));

                const std::string where = std::to_string(row_stride) + "/" + std::to_string(col_stride) + " planes " +
                                          std::to_string(planes) + " at " + std::to_string(plane_stride);
                for (std::size_t s = 0; s < list.size(); ++s) {
                    for (int64_t p = 0; p < planes; ++p)
                        for (int64_t r = 0; r < size.height; ++r)
                            for (int64_t c = 0; c < size.width; ++c) {
                                const PlanePoint to = transform_point(list[s], size.height, size.width, {r, c});
                                // rows stored on top of each other hold the last one
                                const int64_t source_row = row_stride == 0 ? size.height - 1 : r;
                                const std::size_t at = std::size_t(int64_t(s) * block + p * area + to.row * size.width + to.col);
                                ASSERT_EQ(words[at], StoredPlanes::value(size, p, source_row, c))
                                    << name(size, s) << " strides " << where << " point " << p << "," << r << "," << c;
                            }
                    for (int64_t gap = planes * area; gap < block; ++gap)
                        ASSERT_EQ(words[std::size_t(int64_t(s) * block + gap)], guard) << name(size, s) << " " << where;
                }
            }
        }
    }
}

// Zero height, zero width, and a 2x2 board with zero planes must all leave out as it was, all
// zeros.
TEST(SymmetryCopy, EmptyPlanesWriteNothing) {
    const float source[1] = {1.0f};
    float out[8] = {};
    for (Size size : {Size{0, 0}, Size{0, 3}, Size{3, 0}}) {
        const auto list = board_symmetries(size.height, size.width);
        const SymmetryPlan plan = plan_symmetries(list, size.height, size.width, 4, 4);
        copy_symmetries(plan, reinterpret_cast<const std::byte*>(source), 4, 1, size.height, size.width, out, 1);
    }
    const auto list = board_symmetries(2, 2);
    copy_symmetries(plan_symmetries(list, 2, 2, 8, 4), reinterpret_cast<const std::byte*>(source), 16, 0, 2, 2, out, 1);
    for (float v : out) EXPECT_EQ(v, 0.0f);
}

// The plan reads the input once; on a square board one step transposes and every
// other step copies runs of memory.
TEST(SymmetryCopy, PlanReadsTheInputOnceAndTransposesOnce) {
    for (Size size : sizes) {
        const auto list = board_symmetries(size.height, size.width);
        for (auto [row_stride, col_stride] : layouts(size)) {
            const SymmetryPlan plan = plan_symmetries(list, size.height, size.width, row_stride, col_stride);
            // Counts the steps that read the input (negative source) and, after the first step,
            // the steps of each read kind.
            int from_input = 0, transposed = 0, scattered = 0;
            for (std::size_t i = 0; i < plan.count; ++i) {
                from_input += plan.steps[i].source < 0;
                // Step 0 is the one step read from the input, so only later steps are counted by
                // kind.
                if (i == 0) continue;
                transposed += plan.steps[i].kind == ReadKind::transposed;
                scattered += plan.steps[i].kind == ReadKind::scattered;
            }
            EXPECT_EQ(plan.steps[0].source, -1);
            EXPECT_EQ(from_input, 1);
            // Only square boards wider than one get a transposing step; 1x1 and oblong boards get
            // none.
            EXPECT_EQ(transposed, size.height == size.width && size.width > 1 ? 1 : 0) << name(size, 0);
            EXPECT_EQ(scattered, 0) << name(size, 0);
        }
    }
}

// Whole batches in C order, in Fortran order (samples interleaved, gathered sixteen at
// a time) and with samples running backwards, into samples with room to spare (the
// pass entry of a policy row), against the point rule.
TEST(SymmetryCopy, BatchesInEveryOrderMatchThePointRule) {
    constexpr uint32_t guard = 0xDEADBEEF;
    for (Size size : {Size{5, 5}, Size{3, 4}, Size{1, 1}}) {
        const auto list = board_symmetries(size.height, size.width);
        const int64_t area = size.height * size.width;
        // With 21 samples, five are left after one group of sixteen; 1 and 3 do not fill a group.
        for (int64_t samples : {1, 3, 16, 21}) {
            for (int64_t planes : {1, 2}) {
                const ptrdiff_t w = 4;
                const ptrdiff_t sample_c = planes * area * w;
                struct Order {
                    ptrdiff_t sample, plane, row, col;
                };
                // Strides are (sample, plane, row, column). In Fortran order the sample varies
                // fastest: for 5x5 with 3 samples and 1 plane the strides are 4, 12, 12 and 60, so
                // (1, 0, 2, 3) sits at byte 4 + 24 + 180 = 208. The last two orders negate
                // strides, so samples run backwards, and in Fortran order planes and columns do
                // too.
                const Order orders[] = {
                    {sample_c, area * w, size.width * w, w},
                    {w, samples * w, samples * planes * w, samples * planes * size.height * w},
                    {-sample_c, area * w, size.width * w, w},
                    {-w, -samples * w, samples * planes * w, -samples * planes * size.height * w},
                };
                for (const Order& order : orders) {
                    const int64_t count = samples * planes * area;
                    std::vector<uint32_t> values(static_cast<std::size_t>(count));
                    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0xFF800000u + uint32_t(i);
                    // the element (b, p, r, c) of the order lives in `values` at the place the order gives it
                    std::vector<std::byte> bytes(values.size() * 4);
                    // Lowest offset over the corners. Subtracting it makes every offset from at()
                    // non-negative, and each order is a permutation of a dense layout, so the byte
                    // vector is exactly large enough.
                    ptrdiff_t low = 0;
                    for (int64_t b : {int64_t{0}, samples - 1})
                        for (int64_t p : {int64_t{0}, planes - 1})
                            for (int64_t r : {int64_t{0}, size.height - 1})
                                for (int64_t c : {int64_t{0}, size.width - 1})
                                    low = std::min(low, b * order.sample + p * order.plane + r * order.row + c * order.col);
                    auto at = [&](int64_t b, int64_t p, int64_t r, int64_t c) {
                        return b * order.sample + p * order.plane + r * order.row + c * order.col - low;
                    };
                    for (int64_t b = 0; b < samples; ++b)
                        for (int64_t p = 0; p < planes; ++p)
                            for (int64_t r = 0; r < size.height; ++r)
                                for (int64_t c = 0; c < size.width; ++c)
                                    std::memcpy(bytes.data() + at(b, p, r, c),
                                                &values[std::size_t(((b * planes + p) * size.height + r) * size.width + c)], 4);
                    // Each output sample holds its planes plus one spare slot, which must keep the
                    // guard.
                    const int64_t sample_size = planes * area + 1;
                    std::vector<uint32_t> words(std::size_t(int64_t(list.size()) * samples * sample_size), guard);
                    std::vector<float> out(words.size());
                    std::memcpy(out.data(), words.data(), out.size() * 4);
                    const PlaneBatch batch{bytes.data() - low, order.sample, order.plane, order.row, order.col,
                                           samples, planes, size.height, size.width};
                    copy_batch_symmetries(list, batch, out.data(), sample_size);
                    std::memcpy(words.data(), out.data(), out.size() * 4);
                    for (std::size_t s = 0; s < list.size(); ++s)
                        for (int64_t b = 0; b < samples; ++b) {
                            // Outputs run symmetry by symmetry, each block holding every sample in
                            // turn.
                            const int64_t base = (int64_t(s) * samples + b) * sample_size;
                            for (int64_t p = 0; p < planes; ++p)
                                for (int64_t r = 0; r < size.height; ++r)
                                    for (int64_t c = 0; c < size.width; ++c) {
                                        const PlanePoint to = transform_point(list[s], size.height, size.width, {r, c});
                                        ASSERT_EQ(words[std::size_t(base + p * area + to.row * size.width + to.col)],
                                                  values[std::size_t(((b * planes + p) * size.height + r) * size.width + c)])
                                            << name(size, s) << " sample " << b << " of " << samples << " order "
                                            << order.sample;
                                    }
                            ASSERT_EQ(words[std::size_t(base + planes * area)], guard);
                        }
                }
            }
        }
    }
}
