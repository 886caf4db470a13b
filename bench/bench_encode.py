"""Cost of the network input encoders beside list expressions of the same size.

Positions come from random games (seeded, superko on, default options), stopped early
(10% of the game's length), in the middle (40%) and late (80%). Each figure is the
median over alternating rounds of one call on every position of the set, per call,
beside the baseline timed in the same rounds: `[0.0] * (18 * area)` for the planes and
`list(range(10))` for the global features.
Targets: planes on a 19x19 midgame at most 3x the list expression; features at most
2x list(range(10)).

usage: python3.14 bench/bench_encode.py [--positions N] [--rounds R]
"""

import argparse
import random

import quovel_go
from timing import median_pair_ns

STAGES = [(19, "early", 0.1), (19, "middle", 0.4), (19, "late", 0.8), (9, "middle", 0.4)]


def positions(size, share, count, seed):
    """Games of random legal actions played to the end, then taken back to `share` of
    their moves."""
    rng = random.Random(seed)
    games = []
    for _ in range(count):
        game = quovel_go.Game(size, size)
        while not game.is_over():
            game.apply_action(rng.choice(game.legal_action_indices()))
        for _ in range(game.move_count() - int(game.move_count() * share)):
            game.unmake_move()
        games.append(game)
    return games


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--positions", type=int, default=20, help="positions per stage")
    parser.add_argument("--rounds", type=int, default=31)
    args = parser.parse_args()

    print(f"{'position':16} {'moves':>6} {'planes us':>10} {'[0.0]*n us':>11} {'ratio':>6}"
          f" {'features us':>12} {'range us':>9} {'ratio':>6}")
    for size, stage, share in STAGES:
        games = positions(size, share, args.positions, seed=size * 10 + int(share * 10))
        namespace = {"planes": [g.encode_spatial_planes for g in games],
                     "features": [g.encode_global_state_features for g in games], "n": 18 * size * size}
        number = max(1, 2000 // len(games)) if size == 19 else max(1, 8000 // len(games))
        planes, zeros = median_pair_ns("for f in planes: f()", "for f in planes: [0.0] * n", namespace, number,
                                       args.rounds)
        features, listed = median_pair_ns("for f in features: f()", "for f in features: list(range(10))",
                                          namespace, number * 10, args.rounds)
        per = 1000 * len(games)
        moves = sum(g.move_count() for g in games) / len(games)
        print(f"{size}x{size} {stage:10} {moves:6.0f} {planes / per:10.2f} {zeros / per:11.2f} {planes / zeros:6.2f}"
              f" {features / per:12.3f} {listed / per:9.3f} {features / listed:6.2f}")
    print("targets: planes 19x19 middle at most 3.00x; features at most 2.00x")


if __name__ == "__main__":
    main()
