"""Timing of a call beside a baseline call, shared by the benchmark scripts."""

import statistics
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


def median_pair_ns(stmt, baseline, namespace, number, rounds):
    """Nanoseconds per call of stmt and of baseline: alternating rounds, the median of
    each, which a few slow rounds on a busy machine do not move."""
    ours = timeit.Timer(stmt, globals=namespace)
    base = timeit.Timer(baseline, globals=namespace)
    ours_times, base_times = [], []
    for _ in range(rounds):
        ours_times.append(ours.timeit(number))
        base_times.append(base.timeit(number))
    return statistics.median(ours_times) / number * 1e9, statistics.median(base_times) / number * 1e9
