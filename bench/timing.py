"""Timing of a call beside a baseline call, shared by the benchmark scripts."""

import statistics
import timeit


def times_ns(stmts, namespace, number, rounds, pick=min):
    """Nanoseconds per call of each statement: alternating rounds, `pick` of each
    statement's round times."""
    timers = [timeit.Timer(stmt, globals=namespace) for stmt in stmts]
    times = [[] for _ in stmts]
    for _ in range(rounds):
        for timer, seen in zip(timers, times):
            seen.append(timer.timeit(number))
    return [pick(seen) / number * 1e9 for seen in times]


def best_pair_ns(stmt, baseline, namespace, number, rounds):
    """Nanoseconds per call of stmt and of baseline: alternating rounds, best of each,
    which filters out the noise of a busy machine."""
    return tuple(times_ns([stmt, baseline], namespace, number, rounds))


def median_pair_ns(stmt, baseline, namespace, number, rounds):
    """Nanoseconds per call of stmt and of baseline: alternating rounds, the median of
    each, which a few slow rounds on a busy machine do not move."""
    return tuple(times_ns([stmt, baseline], namespace, number, rounds, statistics.median))
