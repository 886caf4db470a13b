"""Timing of a call beside a baseline call, shared by the benchmark scripts."""

import timeit


def best_pair_ns(stmt, baseline, namespace, number, rounds):
    """Nanoseconds per call of stmt and of baseline: alternating rounds, best of each,
    which filters out the noise of a busy machine."""
    ours = timeit.Timer(stmt, globals=namespace)
    base = timeit.Timer(baseline, globals=namespace)
    best_ours = best_base = float("inf")
    for _ in range(rounds):
        best_ours = min(best_ours, ours.timeit(number))
        best_base = min(best_base, base.timeit(number))
    return best_ours / number * 1e9, best_base / number * 1e9
