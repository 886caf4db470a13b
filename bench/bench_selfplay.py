"""Random self-play driven from Python, and the cost of listing legal actions.

Self-play: legal_action_indices(), a uniform choice with a seeded random.Random,
apply_action(), until is_over(); the figure is moves per second over whole games.
Target: at least 0.4 million moves/s on 9x9.

Listing: legal_action_indices() on an empty 19x19 board against list(range(362)),
timed in the same run in alternating rounds, best round kept. Target: within 1.5x.

usage: python3.14 bench/bench_selfplay.py [--seconds S] [--rounds R]
"""

import argparse
import random
import time

import quovel_go
from timing import best_pair_ns


def self_play(size, seconds, seed):
    rng = random.Random(seed)
    moves = games = 0
    start = time.perf_counter()
    while time.perf_counter() - start < seconds:
        game = quovel_go.Game(size, size)
        choice, legal, apply, over = rng.choice, game.legal_action_indices, game.apply_action, game.is_over
        while not over():
            apply(choice(legal()))
        moves += game.move_count()
        games += 1
    elapsed = time.perf_counter() - start
    return moves / elapsed, games, moves / games


def listing_ratio(rounds, number):
    game = quovel_go.Game(19, 19)
    return best_pair_ns("legal()", "list(range(362))", {"legal": game.legal_action_indices}, number, rounds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=3.0, help="self-play time per board size")
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--number", type=int, default=20_000, help="listing calls per round")
    args = parser.parse_args()

    for size in (9, 19):
        rate, games, length = self_play(size, args.seconds, seed=size)
        print(f"self-play {size}x{size}: {rate / 1e6:.3f} million moves/s ({games} games, {length:.0f} moves each)")
    ours, base = listing_ratio(args.rounds, args.number)
    print(f"legal_action_indices() on empty 19x19: {ours:.0f} ns; list(range(362)): {base:.0f} ns; "
          f"ratio {ours / base:.2f}x (target 1.50x)")


if __name__ == "__main__":
    main()
