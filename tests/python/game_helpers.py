"""Games in known states, shared by the tests of the Python classes."""
import random

import quovel_go

# A 4x4 game that ends after Black's first stone: Black then owns all 16 points, so the
# komi alone decides the result.
KOMI_FOR_OUTCOME = {"black": 7.5, "white": 20.0, "draw": 16.0}


def finished_game(result):
    game = quovel_go.Game.with_options(4, 4, KOMI_FOR_OUTCOME[result], 0, 1, True)
    assert game.make_move(quovel_go.Move.place(1, 1))
    assert game.is_over()
    return game


def random_game(width, height, seed, superko=True, max_moves=None):
    """A finished game of random legal actions, with the actions played."""
    area = width * height
    game = quovel_go.Game.with_options(width, height, 7.5, area // 2, max_moves or 3 * area, superko)
    rng = random.Random(seed)
    actions = []
    while not game.is_over():
        action = rng.choice(game.legal_action_indices())
        assert game.apply_action(action)
        actions.append(action)
    return game, actions


def ko_game():
    """A 9x9 game where Black has just taken a ko at (1, 1) by playing (1, 2)."""
    game = quovel_go.Game(9, 9)
    for col, row in [(0, 1), (2, 1), (1, 0)]:
        game.set_piece(col, row, 1)
    for col, row in [(1, 1), (0, 2), (2, 2), (1, 3)]:
        game.set_piece(col, row, -1)
    assert game.make_move(quovel_go.Move.place(1, 2))
    return game
