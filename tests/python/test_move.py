"""The Move class: construction, actions, display, equality and hashing."""
import inspect
import random

import pytest

from quovel_go import Move


@pytest.mark.parametrize("col, row, stored", [(3, 4, (3, 4)), (300, 2, (44, 2)), (0, 256, (0, 0)),
                                              (255, 255, (255, 255)), (2**64 - 1, 2**63, (255, 0))])
def test_place(col, row, stored):
    move = Move.place(col, row)
    assert (move.col(), move.row()) == stored
    assert move.is_pass() is False
    assert move == Move.place(*stored)
    assert str(move) == "Place({}, {})".format(*stored)
    assert repr(move) == "Move.place({}, {})".format(*stored)


def test_pass():
    move = Move.pass_move()
    assert move.is_pass() is True
    assert move.col() is None and move.row() is None
    assert str(move) == "Pass" and repr(move) == "Move.pass_move()"


@pytest.mark.parametrize("args, error, text", [
    ((-1, 0), OverflowError, None),
    ((0, 2**64), OverflowError, None),
    ((1.5, 0), TypeError, "argument 'col': "),
    ((0, "1"), TypeError, "argument 'row': "),
    ((1,), TypeError, "Move.place() missing 1 required positional argument: 'row'"),
])
def test_place_errors(args, error, text):
    with pytest.raises(error) as info:
        Move.place(*args)
    if text is not None:
        assert str(info.value).startswith(text)


@pytest.mark.parametrize("move, width, height, action", [
    (Move.place(0, 0), 9, 9, 0),
    (Move.place(3, 4), 9, 9, 39),
    (Move.place(3, 4), 265, 9, 39),
    (Move.place(10, 0), 9, 9, 10),
    (Move.place(8, 12), 9, 13, 116),
    (Move.place(255, 255), 255, 255, 255 * 255 + 255),
    (Move.pass_move(), 9, 9, 81),
    (Move.pass_move(), 9, 13, 117),
    (Move.pass_move(), 0, 9, 0),
    (Move.pass_move(), 256 + 3, 256 + 5, 15),
])
def test_encode(move, width, height, action):
    assert move.encode(width, height) == action
    assert move.encode(board_height=height, board_width=width) == action


@pytest.mark.parametrize("action, width, height, move", [
    (0, 9, 9, Move.place(0, 0)),
    (9, 9, 9, Move.place(0, 1)),
    (80, 9, 9, Move.place(8, 8)),
    (81, 9, 9, Move.pass_move()),
    (116, 9, 13, Move.place(8, 12)),
    (117, 9, 13, Move.pass_move()),
    (0, 0, 9, Move.pass_move()),
    (0, 256, 9, Move.pass_move()),
    (5, 1, 255, Move.place(0, 5)),
])
def test_decode(action, width, height, move):
    assert Move.decode(action, width, height) == move


@pytest.mark.parametrize("action, width, height", [(82, 9, 9), (1, 0, 9), (1, 9, 256), (2**64 - 1, 255, 255)])
def test_decode_invalid_action(action, width, height):
    with pytest.raises(ValueError, match="^invalid action$"):
        Move.decode(action, width, height)


def test_decode_encode_round_trip_sampled():
    rng = random.Random(5)
    sizes = [(1, 1), (1, 255), (255, 1), (255, 255), (9, 9), (19, 19)] + [
        (rng.randint(1, 255), rng.randint(1, 255)) for _ in range(30)]
    for width, height in sizes:
        area = width * height
        for action in {0, area, area - 1, width, *rng.sample(range(area + 1), min(area + 1, 50))}:
            assert Move.decode(action, width, height).encode(width, height) == action


def test_equality_and_ordering():
    assert Move.place(1, 2) == Move.place(1, 2)
    assert not (Move.place(1, 2) != Move.place(1, 2))
    assert Move.place(1, 2) != Move.place(2, 1)
    assert Move.pass_move() == Move.decode(81, 9, 9)
    assert Move.pass_move() != Move.place(0, 0)
    assert (Move.pass_move() == 5) is False and (Move.pass_move() != 5) is True
    assert (Move.place(0, 0) == None) is False  # noqa: E711
    for op in ("__lt__", "__le__", "__gt__", "__ge__"):
        with pytest.raises(TypeError):
            getattr(__import__("operator"), op.strip("_"))(Move.place(1, 2), Move.place(1, 3))


def test_hash_follows_equality():
    moves = [Move.place(c, r) for c in range(9) for r in range(9)] + [Move.pass_move(), Move.decode(81, 9, 9)]
    assert all(hash(Move.place(m.col(), m.row())) == hash(m) for m in moves if not m.is_pass())
    assert hash(Move.pass_move()) == hash(Move.decode(0, 0, 0))
    assert len(set(moves)) == 82
    table = {Move.place(3, 4): "a", Move.pass_move(): "b"}
    assert table[Move.place(259, 4)] == "a" and table[Move.decode(81, 9, 9)] == "b"


def test_class_shape():
    with pytest.raises(TypeError):
        Move()
    with pytest.raises(TypeError):
        type("M", (Move,), {})
    with pytest.raises(AttributeError):
        Move.pass_move().x = 1
    assert Move.__module__ == "builtins"
    assert [n for n in Move.__dict__ if not n.startswith("__")] == [
        "place", "pass_move", "is_pass", "col", "row", "encode", "decode"]
    assert str(inspect.signature(Move.decode)) == "(action, board_width, board_height)"
    assert str(inspect.signature(Move.pass_move().encode)) == "(board_width, board_height)"
