/*
 * Expands a training batch so that each sample appears under every board symmetry: eight on a
 * square board, four on any other. augment_symmetries checks that the eight inputs agree in batch
 * size and board shape, then allocates eight float outputs with blocks × batch rows. Output row s
 * × batch + b holds sample b under symmetry s. The states, both policies and ownership are
 * rearranged through copy_batch_symmetries; the other four arrays are repeated unchanged in every
 * block. The results come back as a tuple in the order of the inputs.
 */
#include "symmetry.h"

#include <array>
#include <cstring>
#include <span>
#include <string>

#include "augment/symmetry_copy.h"
#include "method.h"
#include "numpy_array.h"

namespace quovel::python {
namespace {

// (B, K) values (K = 1 for a vector) copied row by row into the first block of `out`,
// then repeated in every other block.
void copy_unchanged(const std::byte* data, ptrdiff_t row_stride, ptrdiff_t col_stride, int64_t batch, int64_t width,
                    int64_t blocks, float* out) {
    // Fills block 0 with the batch × width values in row-major order, then repeats that block with
    // memcpy. For example, with batch 3 and width 2, each block is 6 floats, so block s starts at
    // out + 6s.
    copy_planes(read_kind(row_stride, col_stride, batch, width), data, 0, 1, row_stride, col_stride, batch, width, out);
    const auto block = std::size_t(batch * width);
    for (int64_t s = 1; s < blocks; ++s) std::memcpy(out + std::size_t(s) * block, out, block * sizeof(float));
}

// Treats the vector as a batch × 1 array. Its column stride never moves the read because there is
// only one column, so word is passed.
void copy_unchanged(const FloatArray<1>& vector, int64_t blocks, float* out) {
    copy_unchanged(vector.data, vector.strides[0], word, vector.shape[0], 1, blocks, out);
}

// The board entries of each policy row as one height x width plane.
PlaneBatch policy_batch(const FloatArray<2>& policies, int64_t height, int64_t width) {
    // The plane covers the first height × width entries of each row: row stride width × step,
    // column stride step, and plane stride 0 for the single plane. With 362 actions on a 19 × 19
    // board, index 361, the pass, lies outside the plane.
    const ptrdiff_t step = policies.strides[1];
    return {policies.data, policies.strides[0], 0, width * step, step, policies.shape[0], 1, height, width};
}

void check_shapes(const FloatArray<4>& states, const FloatArray<2>& global_inputs, const FloatArray<2>& policies,
                  const FloatArray<1>& values, const FloatArray<2>& opponent_policies,
                  const FloatArray<1>& opponent_policy_masks, const FloatArray<3>& ownership,
                  const FloatArray<1>& score_differences) {
    const int64_t batch = states.shape[0];
    // Only the first dimension is compared here; the feature width of global_inputs can be
    // anything.
    for (int64_t first : {global_inputs.shape[0], policies.shape[0], values.shape[0], opponent_policies.shape[0],
                          opponent_policy_masks.shape[0], ownership.shape[0], score_differences.shape[0]}) {
        if (first != batch) raise(PyExc_ValueError, "all inputs must have the same batch dimension");
    }
    if (ownership.shape[1] != states.shape[2] || ownership.shape[2] != states.shape[3])
        raise(PyExc_ValueError, "ownership must match the board height and width from states");
    const int64_t actions = policies.shape[1];
    if (opponent_policies.shape[1] != actions)
        raise(PyExc_ValueError, "policies and opponent_policies must have the same action dimension");
    int64_t area = 0;
    // The overflow check guards height × width, so augment_symmetries can later multiply the two
    // without checking again. On a 9 × 9 board, 81 or 82 actions pass this check.
    if (__builtin_mul_overflow(states.shape[2], states.shape[3], &area) || (actions != area && actions - 1 != area))
        raise(PyExc_ValueError, "go policies must have board_area or board_area + 1 actions");
}

Ref augment_symmetries(const FloatArray<4>& states, const FloatArray<2>& global_inputs, const FloatArray<2>& policies,
                       const FloatArray<1>& values, const FloatArray<2>& opponent_policies,
                       const FloatArray<1>& opponent_policy_masks, const FloatArray<3>& ownership,
                       const FloatArray<1>& score_differences) {
    check_shapes(states, global_inputs, policies, values, opponent_policies, opponent_policy_masks, ownership,
                 score_differences);
    const auto [batch, planes, height, width] = states.shape;
    const int64_t area = height * width;
    const int64_t actions = policies.shape[1];
    const int64_t features = global_inputs.shape[1];
    const std::span<const Symmetry> symmetries = board_symmetries(height, width);
    const auto blocks = int64_t(symmetries.size());
    int64_t rows = 0;
    // rows is the first dimension of every output.
    if (__builtin_mul_overflow(blocks, batch, &rows)) fail("size of the augmented batch overflows");

    // The order matches the parameters and the output tuple, and the indices below depend on it.
    FloatBuffer out[8] = {
        allocate_float_buffer("states", std::array{rows, planes, height, width}),
        allocate_float_buffer("global_inputs", std::array{rows, features}),
        allocate_float_buffer("policies", std::array{rows, actions}),
        allocate_float_buffer("values", std::array{rows}),
        allocate_float_buffer("opponent_policies", std::array{rows, actions}),
        allocate_float_buffer("opponent_policy_masks", std::array{rows}),
        allocate_float_buffer("ownership", std::array{rows, height, width}),
        allocate_float_buffer("score_differences", std::array{rows}),
    };
    float* const out_states = out[0].data.get();
    float* const out_policies = out[2].data.get();
    float* const out_opponent_policies = out[4].data.get();
    float* const out_ownership = out[6].data.get();

    // The pass entry sits outside every symmetry plane, so it is copied as a raw word into each
    // block's row. With batch 4, sample 1 under symmetry 2 goes to row 2 × 4 + 1 = 9.
    if (actions == area + 1) {
        for (int64_t b = 0; b < batch; ++b) {
            for (int64_t s = 0; s < blocks; ++s) {
                const int64_t row = s * batch + b;
                copy_word(out_policies + row * actions + area, policies.at({b, area}));
                copy_word(out_opponent_policies + row * actions + area, opponent_policies.at({b, area}));
            }
        }
    }
    // The last argument is the float length of one output row: for states, all planes of a sample.
    copy_batch_symmetries(symmetries,
                          {states.data, states.strides[0], states.strides[1], states.strides[2], states.strides[3],
                           batch, planes, height, width},
                          out_states, planes * area);
    // The row length is actions, so the pass slot at index area, written above, lies outside each
    // transformed plane.
    copy_batch_symmetries(symmetries, policy_batch(policies, height, width), out_policies, actions);
    copy_batch_symmetries(symmetries, policy_batch(opponent_policies, height, width), out_opponent_policies,
                          actions);
    // Ownership has one plane per sample, so its plane stride is 0.
    copy_batch_symmetries(symmetries,
                          {ownership.data, ownership.strides[0], 0, ownership.strides[1], ownership.strides[2], batch,
                           1, height, width},
                          out_ownership, area);
    // global_inputs is two-dimensional, so it goes through the raw-pointer overload with its own
    // column stride.
    copy_unchanged(global_inputs.data, global_inputs.strides[0], global_inputs.strides[1], batch, features, blocks,
                   out[1].data.get());
    copy_unchanged(values, blocks, out[3].data.get());
    copy_unchanged(opponent_policy_masks, blocks, out[5].data.get());
    copy_unchanged(score_differences, blocks, out[7].data.get());

    Ref tuple = Ref::steal(checked(PyTuple_New(8)));
    // PyTuple_SET_ITEM takes over the reference that release hands out, so each output is owned by
    // the tuple alone.
    for (std::size_t i = 0; i < 8; ++i)
        PyTuple_SET_ITEM(tuple.get(), Py_ssize_t(i), float_array_result(std::move(out[i])).release());
    return tuple;
}

// The keyword names follow the order of augment_symmetries' parameters.
constexpr Params<8> augment_params{
    "augment_symmetries()",
    {"states", "global_inputs", "policies", "values", "opponent_policies", "opponent_policy_masks", "ownership",
     "score_differences"},
};

}  // namespace

// The docstring starts with the signature followed by "--" and a blank line, the form CPython
// reads as the function's text signature.
PyMethodDef augment_symmetries_function = module_function<&augment_symmetries, augment_params>(
    "augment_symmetries",
    "augment_symmetries(states, global_inputs, policies, values, opponent_policies, opponent_policy_masks, "
    "ownership, score_differences)\n--\n\n");

}  // namespace quovel::python
