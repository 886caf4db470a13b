"""Symmetry augmentation of a training batch beside two NumPy baselines.

For B = 256 samples with 18 planes and 10 global features, on 19x19, 9x9 and 9x13
boards (policies with a pass entry), augment_symmetries() is timed in the same run as
  copy   a plain copy of the same output bytes: np.empty and one block assignment per
         symmetry for each of the eight arrays (the memory-bound floor);
  numpy  the same augmentation written with np.rot90, np.flip and np.concatenate.
Then the same call on Fortran-ordered and on step-sliced inputs beside the call on
C-contiguous ones. Rounds alternate and the best round of each is kept.
Targets: C-contiguous within 1.5x of copy and at least 2x faster than numpy;
Fortran-ordered and step-sliced within 2x of C-contiguous. All three pay for the
first touch of their fresh output pages, which on 19x19 (about 60 MB per call) can
outweigh the copying itself.

usage: python3.14 bench/bench_augment.py [--number N] [--rounds R]
"""

import argparse
import os
import sys

import numpy as np

import quovel_go
from timing import times_ns

# The NumPy baseline is the tests' reference of the same augmentation.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python"))
from numpy_augment import numpy_augment, symmetries  # noqa: E402

BATCH, PLANES, FEATURES = 256, 18, 10


def plain_copy(arrays, n):
    outputs = []
    for x in arrays:
        batch = x.shape[0]
        out = np.empty((n * batch,) + x.shape[1:], np.float32)
        for s in range(n):
            out[s * batch:(s + 1) * batch] = x
        outputs.append(out)
    return outputs


def batch(height, width, rng):
    actions = height * width + 1
    shapes = [(BATCH, PLANES, height, width), (BATCH, FEATURES), (BATCH, actions), (BATCH,),
              (BATCH, actions), (BATCH,), (BATCH, height, width), (BATCH,)]
    return [rng.random(shape, dtype=np.float32) for shape in shapes]


def step_sliced(x):
    """The same values read with a step of 2 along the second axis (the first for vectors)."""
    axis = 2 if x.ndim == 4 else (1 if x.ndim > 1 else 0)
    wide = np.empty(x.shape[:axis] + (2 * x.shape[axis],) + x.shape[axis + 1:], np.float32)
    index = (slice(None),) * axis + (slice(None, None, 2),)
    wide[index] = x
    return wide[index]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--number", type=int, default=3, help="calls per round")
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()
    rng = np.random.default_rng(0)
    augment = quovel_go.augment_symmetries

    print(f"B={BATCH}, {PLANES} planes, {FEATURES} global features; times in ms")
    print(f"{'board':6} {'ours':>7} {'copy':>7} {'numpy':>7}   ours/copy  numpy/ours")
    for height, width in [(19, 19), (9, 9), (9, 13)]:
        arrays = batch(height, width, rng)
        n = len(symmetries(height, width))
        namespace = {"augment": augment, "numpy_augment": numpy_augment, "plain_copy": plain_copy,
                     "arrays": arrays, "n": n}
        ours, copy, numpy = times_ns(["augment(*arrays)", "plain_copy(arrays, n)", "numpy_augment(*arrays)"],
                                          namespace, args.number, args.rounds)
        print(f"{height}x{width:<4} {ours / 1e6:7.2f} {copy / 1e6:7.2f} {numpy / 1e6:7.2f}   "
              f"{ours / copy:8.2f}x  {numpy / ours:9.2f}x   (targets <= 1.50x, >= 2.00x)")

    print(f"{'layout':24} {'ours':>7} {'C order':>8}   ratio")
    for height, width in [(19, 19), (9, 13)]:
        arrays = batch(height, width, rng)
        for label, layout in [("Fortran order", np.asfortranarray), ("step-sliced", step_sliced)]:
            namespace = {"augment": augment, "arrays": arrays, "other": [layout(x) for x in arrays]}
            other, plain = times_ns(["augment(*other)", "augment(*arrays)"], namespace, args.number,
                                         args.rounds)
            print(f"{height}x{width} {label:18} {other / 1e6:7.2f} {plain / 1e6:8.2f}   {other / plain:5.2f}x"
                  f"   (target <= 2.00x)")


if __name__ == "__main__":
    main()
