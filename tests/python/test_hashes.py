"""Content hashes of games and moves: pinned values and what they depend on."""
import os
import subprocess
import sys

import pytest

from game_helpers import finished_game, random_game
from quovel_go import Game, Move


def fresh():
    return Game(9, 9)


def after_black_plays():
    game = Game(9, 9)
    assert game.make_move(Move.place(2, 3))
    return game


def after_black_passes():
    game = Game.with_options(9, 9, 7.5, 0, 243, True)
    assert game.make_move(Move.pass_move())
    return game


def without_superko():
    return Game.with_options(9, 9, 7.5, 40, 243, False)


PINNED = [
    (fresh, 14793039160379456924, 7683698098352071800, -8835035137159090291),
    (after_black_plays, 11863739888942943577, 3134948253903821923, 3712328080375094724),
    (after_black_passes, 16760373472896478703, 6512845846581078445, -5622259696295426920),
    (without_superko, 13211596108774773125, 4459009576184894691, -8835035137159090291),
]


@pytest.mark.parametrize("make, state, transposition, python_hash", PINNED, ids=lambda v: getattr(v, "__name__", ""))
def test_pinned_game_hashes(make, state, transposition, python_hash):
    game = make()
    assert (game.state_hash(), game.transposition_hash(), hash(game)) == (state, transposition, python_hash)
    clone = game.clone()
    assert (clone.state_hash(), clone.transposition_hash(), hash(clone)) == (state, transposition, python_hash)


@pytest.mark.parametrize("move, value", [(Move.pass_move(), 2206609067086327257),
                                         (Move.place(0, 0), 764595047648559848),
                                         (Move.place(3, 4), -8654779130179705044)])
def test_pinned_move_hashes(move, value):
    assert hash(move) == value


SCRIPT = """
import random, quovel_go
game = quovel_go.Game(9, 9)
rng = random.Random(7)
for _ in range(60):
    game.apply_action(rng.choice(game.legal_action_indices()))
print(game.state_hash(), game.transposition_hash(), hash(game), hash(quovel_go.Move.place(3, 4)))
"""


def test_same_in_another_process():
    env = dict(os.environ, PYTHONHASHSEED="random")
    runs = {subprocess.run([sys.executable, "-c", SCRIPT], env=env, capture_output=True, text=True,
                           check=True).stdout for _ in range(2)}
    namespace = {}
    exec(SCRIPT.replace("print(", "result = ("), namespace)
    assert runs == {" ".join(map(str, namespace["result"])) + "\n"}


def play(game, points):
    for col, row in points:
        assert game.make_move(Move.place(col, row))
    return game


def test_recent_moves_reach_only_the_state_hash():
    orders = [[(0, 0), (8, 8), (1, 1)], [(1, 1), (8, 8), (0, 0)]]
    a, b = (play(without_superko(), order) for order in orders)
    assert a.transposition_hash() == b.transposition_hash()
    assert a.state_hash() != b.state_hash()
    assert hash(a) == hash(b)


def test_moves_older_than_five_leave_the_state_hash():
    tail = [(7, 7), (2, 2), (6, 6), (3, 3), (5, 5)]
    orders = [[(0, 0), (8, 8), (1, 1)] + tail, [(1, 1), (8, 8), (0, 0)] + tail]
    a, b = (play(without_superko(), order) for order in orders)
    assert a.state_hash() == b.state_hash()
    # With superko the positions reached differ, and both hashes see them.
    c, d = (play(fresh(), order) for order in orders)
    assert c.state_hash() != d.state_hash() and c.transposition_hash() != d.transposition_hash()


@pytest.mark.parametrize("change", [lambda g: g.set_piece(0, 0, 1), lambda g: g.make_move(Move.place(4, 4))],
                         ids=["set_piece", "move"])
def test_every_hash_follows_content(change):
    game, base = fresh(), fresh()
    change(game)
    assert hash(game) != hash(base)
    assert game.state_hash() != base.state_hash()
    assert game.transposition_hash() != base.transposition_hash()


def test_take_back_restores_every_hash():
    game, base = fresh(), fresh()
    assert game.make_move(Move.place(4, 4)) and game.unmake_move()
    assert (game.state_hash(), game.transposition_hash(), hash(game)) == (
        base.state_hash(), base.transposition_hash(), hash(base))


def test_python_hash_reads_board_turn_and_ko_only():
    a = Game(9, 9)
    b = Game.with_options(9, 9, 0.5, 0, 10, False)
    assert hash(a) == hash(b) and a != b
    assert len({a, b}) == 2
    assert a.state_hash() != b.state_hash()


def test_python_hash_ignores_history_passes_and_outcome():
    won = finished_game("black")  # Black stone at (1, 1), White to move, over
    edited = Game.with_options(4, 4, 7.5, 0, 48, True)
    assert edited.make_move(Move.pass_move())  # White to move after one pass, not over
    edited.set_piece(1, 1, 1)
    assert won.outcome() is not None and edited.outcome() is None
    assert hash(won) == hash(edited)
    assert won.state_hash() != edited.state_hash()


def test_komi_written_as_bit_pattern():
    zero, negative_zero = (Game.with_options(9, 9, k, 40, 243, True) for k in (0.0, -0.0))
    assert zero.state_hash() != negative_zero.state_hash()


def test_hashes_equal_after_replay_and_clone_across_many_moves():
    game, actions = random_game(9, 9, seed=11)
    copy = game.clone()
    assert (copy.state_hash(), copy.transposition_hash(), hash(copy)) == (
        game.state_hash(), game.transposition_hash(), hash(game))
    other, _ = random_game(9, 9, seed=11)
    assert other.state_hash() == game.state_hash()
