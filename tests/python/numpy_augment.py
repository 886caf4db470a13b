"""The symmetry augmentation written with NumPy's turns and mirrors, one block per
symmetry: the reference of the tests and the baseline of bench/bench_augment.py."""
import numpy as np


def symmetries(height, width):
    if height == width:
        return [(k, False) for k in range(4)] + [(k, True) for k in range(4)]
    return [(0, False), (2, False), (0, True), (2, True)]


def turn(x, rotations, flip):
    return np.rot90(np.flip(x, -1) if flip else x, rotations, axes=(-2, -1))


def turn_policy(p, height, width, rotations, flip):
    area = height * width
    batch = p.shape[0]
    grid = turn(p[:, :area].reshape(batch, height, width), rotations, flip).reshape(batch, area)
    return np.concatenate([grid, p[:, area:]], axis=1)


def numpy_augment(states, global_inputs, policies, values, opponent_policies, masks, ownership, scores):
    height, width = states.shape[2:]
    group = symmetries(height, width)
    n = len(group)
    return (
        np.concatenate([turn(states, k, f) for k, f in group]),
        np.concatenate([global_inputs] * n),
        np.concatenate([turn_policy(policies, height, width, k, f) for k, f in group]),
        np.concatenate([values] * n),
        np.concatenate([turn_policy(opponent_policies, height, width, k, f) for k, f in group]),
        np.concatenate([masks] * n),
        np.concatenate([turn(ownership, k, f) for k, f in group]),
        np.concatenate([scores] * n),
    )
