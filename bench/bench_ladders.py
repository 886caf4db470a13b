"""Time of Game.encode_spatial_planes(), ladder planes included, per position: random
games of 19x19 (moves 30, 120, 200) and 9x9 (move 40), and 19x19 boards laid out with
long ladders and with many groups in atari. Each position's time is the best of a few
rounds; the median, 99th percentile and worst over the positions are printed beside
`[0.0] * (18 * area)`, timed in the same run the same way."""
import os
import random
import statistics
import sys

sys.path.insert(0, os.path.dirname(__file__))
from timing import best_pair_ns  # noqa: E402

from quovel_go import Game  # noqa: E402


def random_positions(size, moves, count, seed):
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        game = Game(size, size)
        while game.move_count() < moves and not game.is_over():
            game.apply_action(rng.choice(game.legal_action_indices()))
        if game.move_count() == moves and not game.is_over():
            out.append(game)
    return out


# Black stones, white stones, and points that must be on the board and empty.
LADDER = ([(1, 2), (2, 1), (3, 1), (2, 3)], [(2, 2), (3, 2)], [(4, 2), (3, 3)])  # white runs away from black
ATARI = ([(0, 1), (1, 0), (2, 1)], [(1, 1)], [(1, 2)])


def place_shape(game, shape, col, row, symmetry):
    """Puts the shape turned by one of the eight symmetries at (col, row) when its points
    and their neighbours are empty."""
    def at(point):
        u, v = point
        if symmetry & 4:
            u, v = v, u
        return col + (-u if symmetry & 1 else u), row + (-v if symmetry & 2 else v)

    black, white, room = ([at(p) for p in points] for points in shape)
    for c, r in black + white + room:
        if not (0 <= c < 19 and 0 <= r < 19):
            return False
        for dc in (-1, 0, 1):
            for dr in (-1, 0, 1):
                if 0 <= c + dc < 19 and 0 <= r + dr < 19 and game.get_piece(c + dc, r + dr) is not None:
                    return False
    for c, r in black:
        game.set_piece(c, r, 1)
    for c, r in white:
        game.set_piece(c, r, -1)
    return True


def laid_out_positions(shape, shapes, count, seed):
    """Shapes in random places and directions, a dozen loose stones that break or help
    the ladders, then two random moves, so that three positions are read."""
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        game = Game(19, 19)
        placed = tries = 0
        while placed < shapes and tries < 2000:
            placed += place_shape(game, shape, rng.randrange(19), rng.randrange(19), rng.randrange(8))
            tries += 1
        loose = tries = 0
        while loose < 12 and tries < 2000:
            one = [[(0, 0)], [], []]
            if rng.randrange(2):
                one[0], one[1] = one[1], one[0]
            loose += place_shape(game, one, rng.randrange(19), rng.randrange(19), 0)
            tries += 1
        for _ in range(2):
            game.apply_action(rng.choice(game.legal_action_indices()[:-1]))
        out.append(game)
    return out


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def report(name, games):
    ours, lists = [], []
    for game in games:
        n = 18 * game.width() * game.height()
        mine, base = best_pair_ns("g.encode_spatial_planes()", "[0.0] * n", {"g": game, "n": n}, 10, 3)
        ours.append(mine / 1e3)
        lists.append(base / 1e3)
    median, reference = statistics.median(ours), statistics.median(lists)
    print(f"{name:<24} {median:8.1f} {percentile(ours, 0.99):8.1f} {max(ours):8.1f}   "
          f"{reference:8.2f} {median / reference:7.2f}x")


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    print(f"{'positions':<24} {'median':>8} {'p99':>8} {'worst':>8}   {'[0.0]*n':>8} {'ratio':>8}")
    report("19x19 move 30", random_positions(19, 30, count, 1))
    report("19x19 move 120", random_positions(19, 120, count, 2))
    report("19x19 move 200", random_positions(19, 200, count, 3))
    report("9x9 move 40", random_positions(9, 40, count, 4))
    report("19x19 long ladders", laid_out_positions(LADDER, 10, count, 5))
    report("19x19 groups in atari", laid_out_positions(ATARI, 24, count, 6))
    print("(microseconds per call; the ratio is median / median of [0.0] * (18 * area))")


if __name__ == "__main__":
    main()
