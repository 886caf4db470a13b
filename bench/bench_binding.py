"""Cost per call of the Board fast paths beside built-in calls of the same shape.

Each pair is timed in the same run in alternating short rounds, and the best round of
each is kept, which filters out the noise of a busy machine. Target: every Board call
within 1.3x of its baseline.

usage: python3.14 bench/bench_binding.py [--number N] [--rounds R]
"""

import argparse
import io

import quovel_go
from timing import best_pair_ns

PAIRS = [
    ("board.width()", "one.bit_length()"),
    # The same shape on a mortal native receiver: the interpreter's own cost of calling a
    # method on an object that is not immortal is part of the first ratio.
    ("board.width()", "stream.tell()"),
    ("board.get_piece(3, 4)", "divmod(7, 3)"),
    ("board.set_piece(3, 4, 1)", "pow(7, 2, 5)"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--number", type=int, default=100_000, help="calls per round")
    parser.add_argument("--rounds", type=int, default=40)
    args = parser.parse_args()

    namespace = {"board": quovel_go.Board(19, 19), "one": 1, "stream": io.BytesIO(b"go")}
    worst = 0.0
    print(f"{'call':28} {'ns/call':>8}   {'baseline':20} {'ns/call':>8}   ratio")
    for stmt, baseline in PAIRS:
        ours, base = best_pair_ns(stmt, baseline, namespace, args.number, args.rounds)
        ratio = ours / base
        worst = max(worst, ratio)
        print(f"{stmt:28} {ours:8.1f}   {baseline:20} {base:8.1f}   {ratio:5.2f}x")
    print(f"worst ratio {worst:.2f}x (target 1.30x)")


if __name__ == "__main__":
    main()
