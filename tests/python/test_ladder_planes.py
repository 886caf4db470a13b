"""The ladder planes of encode_spatial_planes(): stones caught in a ladder now (12), one
and two moves earlier (13, 14), and the moves that start a capture now (15)."""
import random

import pytest

from game_helpers import finished_game, ko_game
from quovel_go import Game, Move

NOW, ONE_BACK, TWO_BACK, CAPTURES = 12, 13, 14, 15


def marks(game):
    """The points set to 1.0 in each plane, as sets of (col, row)."""
    values, planes, height, width = game.encode_spatial_planes()
    area = width * height
    return [{(i % width, i // width) for i in range(area) if values[p * area + i] == 1.0} for p in range(planes)]


def setup(width, height, black=(), white=(), superko=True, max_moves=1000):
    game = Game.with_options(width, height, 7.5, 0, max_moves, superko)
    for col, row in black:
        game.set_piece(col, row, 1)
    for col, row in white:
        game.set_piece(col, row, -1)
    return game


def snapshot(game):
    """Every field a caller can see, the whole history included (read by taking moves
    back on a copy)."""
    copy = game.clone()
    states = [(copy.state_hash(), str(copy), copy.is_over(), copy.outcome(), copy.ko_point())]
    while copy.unmake_move():
        states.append((copy.state_hash(), str(copy), copy.ko_point()))
    return states


def taken_back(game, moves):
    copy = game.clone()
    for _ in range(moves):
        assert copy.unmake_move()
    return copy


# White (0,0) and (2,0) share their last liberty (1,0); Black to move.
SHARED_LIBERTY = dict(black=[(0, 1), (2, 1), (3, 0)], white=[(0, 0), (2, 0)])
# White (2,2)-(3,2) in the classic ladder shape: (4,2) catches it, (3,3) lets it run.
CLASSIC = dict(black=[(1, 2), (2, 1), (3, 1), (2, 3)], white=[(2, 2), (3, 2)])


@pytest.mark.parametrize("position, laddered, captures", [
    (dict(black=[(0, 1)], white=[(0, 0)]), {(0, 0)}, {(1, 0)}),
    (SHARED_LIBERTY, {(0, 0), (2, 0)}, {(1, 0)}),
    (CLASSIC, {(2, 2), (3, 2)}, {(4, 2)}),
    # Three liberties are never read; a group without liberties neither.
    (dict(black=[(3, 4)], white=[(3, 3)]), set(), set()),
    (dict(black=[(0, 1), (1, 0)], white=[(0, 0)]), set(), set()),
], ids=["atari", "shared capturing liberty", "one of two liberties captures", "three liberties", "no liberty"])
def test_current_position(position, laddered, captures):
    game = setup(7, 7, superko=False, **position)
    planes = marks(game)
    assert planes[NOW] == laddered
    assert planes[CAPTURES] == captures
    assert planes[ONE_BACK] == planes[TWO_BACK] == set()  # no move played


def test_only_the_player_not_to_move_is_read():
    game = setup(7, 7, black=[(0, 1), (1, 1)], white=[(0, 0)])
    assert game.make_move(Move.place(3, 3))  # White to move: every black group has four liberties
    planes = marks(game)
    assert planes[NOW] == planes[CAPTURES] == set()
    assert planes[ONE_BACK] == {(0, 0)}
    assert planes[TWO_BACK] == set()  # one move played


def test_fresh_ko_capture_is_not_laddered():
    game = ko_game()  # Black's (1,2) has one liberty, the ko point
    assert game.ko_point() == (1, 1)
    planes = marks(game)
    assert (1, 2) not in planes[NOW]
    assert (1, 1) not in planes[CAPTURES]


def test_last_move_a_pass_reads_the_same_stones_for_the_other_side():
    # White (0,0) and black (6,6) are both in atari; their neighbours have two liberties
    # and escape by capturing.
    game = setup(7, 7, black=[(0, 1), (6, 6)], white=[(0, 0), (5, 6)])
    assert game.make_move(Move.pass_move())
    planes = marks(game)
    assert planes[NOW] == {(6, 6)}
    assert planes[CAPTURES] == {(6, 5)}
    assert planes[ONE_BACK] == {(0, 0)}


def test_finished_game_reads_only_earlier_positions():
    game = setup(5, 5, black=[(0, 1)], white=[(0, 0)], max_moves=2)
    assert game.make_move(Move.place(4, 4))
    assert game.make_move(Move.place(4, 0))
    assert game.is_over()
    before = snapshot(game)
    planes = marks(game)
    assert planes[NOW] == planes[CAPTURES] == set()
    # One move back White is to move, and any atari ends the game at the move limit, so
    # both black groups of two liberties are caught.
    assert planes[ONE_BACK] == {(0, 1), (4, 4)}
    assert planes[TWO_BACK] == {(0, 0)}
    assert snapshot(game) == before


def test_finished_by_the_move_limit_game_is_left_finished():
    game = finished_game("white")
    before = snapshot(game)
    marks(game)
    assert snapshot(game) == before


def test_edits_after_the_last_moves_stay():
    game = Game(9, 9)
    assert game.make_move(Move.place(4, 4))
    assert game.make_move(Move.place(4, 6))
    # A white stone in atari put in afterwards, and the last move's stone taken away.
    game.set_piece(0, 0, -1)
    game.set_piece(0, 1, 1)
    game.set_piece(4, 6, None)
    before = snapshot(game)
    planes = marks(game)
    assert snapshot(game) == before
    assert game.get_piece(4, 6) is None
    assert planes[NOW] == planes[TWO_BACK] == {(0, 0)}
    assert planes[CAPTURES] == {(1, 0)}


def random_game_with_edits(width, height, seed, superko):
    rng = random.Random(seed)
    game = Game.with_options(width, height, 7.5, 0, 3 * width * height, superko)
    for _ in range(rng.randrange(0, 2 * width * height)):
        if game.is_over():
            break
        roll = rng.random()
        if roll < 0.05:
            game.unmake_move()
        elif roll < 0.1 and not superko:  # edits may leave a group without liberties
            game.set_piece(rng.randrange(width), rng.randrange(height), rng.choice([1, -1, None]))
        else:
            legal = game.legal_action_indices()
            game.apply_action(rng.choice(legal[:-1] or legal))
    return game


@pytest.mark.parametrize("width, height, superko", [(5, 5, True), (7, 7, False), (9, 9, True), (13, 9, False),
                                                    (19, 19, True)])
def test_random_games(width, height, superko):
    for seed in range(12):
        game = random_game_with_edits(width, height, seed, superko)
        before = snapshot(game)
        first = marks(game)
        assert snapshot(game) == before
        assert marks(game) == first
        # The earlier planes are the current planes of the game with moves taken back.
        moves = game.move_count()
        assert first[ONE_BACK] == (marks(taken_back(game, 1))[NOW] if moves >= 1 else set())
        assert first[TWO_BACK] == (marks(taken_back(game, 2))[NOW] if moves >= 2 else set())
        # Laddered stones belong to the player not to move; capture moves are empty points.
        stones = {(c, r) for c in range(width) for r in range(height) if game.get_piece(c, r) == -game.turn()}
        assert first[NOW] <= stones
        assert all(game.get_piece(c, r) is None for c, r in first[CAPTURES])
