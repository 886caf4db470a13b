"""The rules every class of the module follows: argument binding, conversions, borrows,
the internal-error exception and the shape of the type objects. Board is the class
under test here; the kinds that only Game uses run once Game exists."""

import copy
import gc
import inspect
import os
import pickle
import subprocess
import sys
import threading
import weakref

import numpy
import pytest

import quovel_go
from quovel_go import Board

needs_game = pytest.mark.skipif(not hasattr(quovel_go, "Game"), reason="class Game not built yet")


@pytest.fixture
def board():
    return Board(9, 9)


@pytest.fixture(scope="module")
def internal_error():
    try:
        Board(4, 4).set_piece(0, 0, 2)
    except BaseException as error:  # noqa: B036 - the class is what we are after
        return type(error)
    raise AssertionError("no internal error")


class Index:
    """An int-like argument that runs `hook` inside the conversion."""

    def __init__(self, value, hook=lambda: None):
        self.value, self.hook = value, hook

    def __index__(self):
        self.hook()
        return self.value


# --- argument binding -------------------------------------------------------------

@pytest.mark.parametrize("call, message", [
    (lambda b: Board(9), "Board.__new__() missing 1 required positional argument: 'height'"),
    (lambda b: Board(), "Board.__new__() missing 2 required positional arguments: 'width' and 'height'"),
    (lambda b: Board(9, 9, 9), "Board.__new__() takes 2 positional arguments but 3 were given"),
    (lambda b: Board(width=9, heigth=9), "Board.__new__() got an unexpected keyword argument 'heigth'"),
    (lambda b: Board(9, width=9), "Board.__new__() got multiple values for argument 'width'"),
    (lambda b: b.get_piece(1), "Board.get_piece() missing 1 required positional argument: 'row'"),
    (lambda b: b.get_piece(1, 2, 3, 4), "Board.get_piece() takes 2 positional arguments but 4 were given"),
    (lambda b: b.get_piece(col=1, row=2, x=3), "Board.get_piece() got an unexpected keyword argument 'x'"),
    (lambda b: b.get_piece(1, 2, row=2), "Board.get_piece() got multiple values for argument 'row'"),
    (lambda b: b.get_piece(1, 2, 3, x=2), "Board.get_piece() takes 2 positional arguments but 3 were given"),
    (lambda b: b.get_piece(1, col=2), "Board.get_piece() got multiple values for argument 'col'"),
    (lambda b: b.set_piece(), "Board.set_piece() missing 3 required positional arguments: 'col', 'row', and 'piece'"),
    (lambda b: b.set_piece(1), "Board.set_piece() missing 2 required positional arguments: 'row' and 'piece'"),
    (lambda b: b.set_piece(0, piece=1), "Board.set_piece() missing 1 required positional argument: 'row'"),
    (lambda b: b.set_piece(row=0), "Board.set_piece() missing 2 required positional arguments: 'col' and 'piece'"),
])
def test_binding_errors(board, call, message):
    with pytest.raises(TypeError) as caught:
        call(board)
    assert str(caught.value) == message


def test_keywords_bind_by_name(board):
    board.set_piece(piece=-1, row=2, col=1)
    assert board.get_piece(row=2, col=1) == -1
    assert Board(height=5, width=7).width() == 7


def test_methods_without_parameters_refuse_arguments(board):
    with pytest.raises(TypeError):
        board.width(1)
    with pytest.raises(TypeError):
        Board.standard(1)


def test_foreign_receiver_is_refused():
    with pytest.raises(TypeError):
        Board.get_piece(None, 0, 0)
    with pytest.raises(TypeError):
        Board.width(5)


# --- conversions ------------------------------------------------------------------

class RaisesInIndex:
    def __init__(self, error):
        self.error = error

    def __index__(self):
        raise self.error


@pytest.mark.parametrize("call, error, message", [
    (lambda b: b.get_piece(-1, 0), OverflowError, None),
    (lambda b: b.get_piece(0, 2**64), OverflowError, None),
    (lambda b: Board(-1, 9), OverflowError, None),
    (lambda b: b.get_piece(1.0, 0), TypeError, "argument 'col': 'float' object cannot be interpreted as an integer"),
    (lambda b: b.get_piece(0, "1"), TypeError, "argument 'row': 'str' object cannot be interpreted as an integer"),
    (lambda b: Board(9.0, 9), TypeError, "argument 'width': 'float' object cannot be interpreted as an integer"),
    (lambda b: b.get_piece(numpy.float64(1), 0), TypeError, "argument 'col': "),
    (lambda b: b.set_piece(0, 0, 200), OverflowError, "out of range integral type conversion attempted"),
    (lambda b: b.set_piece(0, 0, -129), OverflowError, "out of range integral type conversion attempted"),
    (lambda b: b.set_piece(0, 0, 2**100), OverflowError, "out of range integral type conversion attempted"),
    (lambda b: b.set_piece(0, 0, "1"), TypeError, "argument 'piece': 'str' object cannot be interpreted as an integer"),
    (lambda b: b.set_piece(0, 0, 1.0), TypeError, "argument 'piece': "),
    (lambda b: b.get_piece(RaisesInIndex(ValueError("kept")), 0), ValueError, "kept"),
    (lambda b: b.get_piece(RaisesInIndex(OverflowError("kept")), 0), OverflowError, "kept"),
    (lambda b: b.get_piece(RaisesInIndex(TypeError("inner")), 0), TypeError, "argument 'col': inner"),
])
def test_conversion_failures(board, call, error, message):
    with pytest.raises(error) as caught:
        call(board)
    assert type(caught.value) is error
    if message is not None:
        assert str(caught.value).startswith(message)
    if message is not None and message.endswith("attempted"):
        assert str(caught.value) == message


@pytest.mark.parametrize("col, row", [
    (Index(4), Index(4)), (numpy.int64(4), numpy.uint8(4)), (260, 4), (4, 2**64 - 252), (True + 3, 4),
])
def test_integer_like_arguments_are_accepted(board, col, row):
    board.set_piece(4, 4, 1)
    assert board.get_piece(col, row) == 1


@pytest.mark.parametrize("piece, expected", [(Index(-1), -1), (numpy.int8(1), 1), (None, None)])
def test_piece_kinds(board, piece, expected):
    board.set_piece(2, 2, -1 if expected != -1 else 1)
    board.set_piece(2, 2, piece)
    assert board.get_piece(2, 2) == expected


def test_rewrapped_type_error_keeps_the_original_cause(board):
    class Chained:
        def __index__(self):
            try:
                raise KeyError("root")
            except KeyError as root:
                raise TypeError("inner") from root

    with pytest.raises(TypeError) as caught:
        board.get_piece(0, Chained())
    assert str(caught.value) == "argument 'row': inner"
    assert isinstance(caught.value.__cause__, KeyError)
    assert caught.value.__cause__.args == ("root",)


@pytest.mark.parametrize("call, error", [
    (lambda b: b.get_piece(1.0, 0), TypeError),  # rewritten by the module
    (lambda b: b.get_piece(-1, 0), OverflowError),
    (lambda b: b.set_piece(0, 0, 300), OverflowError),
    (lambda b: Board(3, 9), ValueError),
    (lambda b: b.set_piece(0, 0, Index(1, lambda: b.width())), RuntimeError),
])
def test_errors_raised_inside_a_handler_carry_it_as_context(board, call, error):
    handled = KeyError("being handled")
    try:
        raise handled
    except KeyError:
        with pytest.raises(error) as caught:
            call(board)
    assert caught.value.__context__ is handled
    assert caught.value.__cause__ is None
    assert not caught.value.__suppress_context__


# --- borrows ----------------------------------------------------------------------

def run_inside(call, hook):
    """Runs `call(argument)` where converting the argument runs `hook`; returns what
    `hook` returned or raised."""
    seen = {}

    def record():
        try:
            seen["result"] = hook()
        except BaseException as error:  # noqa: B036
            seen["error"] = error
            raise

    try:
        call(Index(0, record))
    except BaseException:  # noqa: B036
        pass
    return seen


@pytest.mark.parametrize("outer, inner, message", [
    (lambda b, i: b.set_piece(0, 0, i), lambda b: b.get_piece(0, 0), "Already mutably borrowed"),
    (lambda b, i: b.set_piece(i, 0, 1), lambda b: b.width(), "Already mutably borrowed"),
    (lambda b, i: b.set_piece(0, i, 1), lambda b: str(b), "Already mutably borrowed"),
    (lambda b, i: b.set_piece(0, 0, i), lambda b: repr(b), "Already mutably borrowed"),
    (lambda b, i: b.set_piece(0, 0, i), lambda b: b.clear(), "Already borrowed"),
    (lambda b, i: b.get_piece(i, 0), lambda b: b.set_piece(0, 0, 1), "Already borrowed"),
    (lambda b, i: b.get_piece(0, i), lambda b: b.clear(), "Already borrowed"),
    (lambda b, i: b.set_piece(0, 0, i), lambda b: b.get_piece(1.5, 0), "Already mutably borrowed"),
])
def test_conflicting_borrow_during_conversion(board, outer, inner, message):
    seen = run_inside(lambda i: outer(board, i), lambda: inner(board))
    assert type(seen["error"]) is RuntimeError
    assert str(seen["error"]) == message
    board.set_piece(0, 0, 1)  # every borrow was released
    assert board.get_piece(0, 0) == 1


def test_conflict_reaches_the_caller_unchanged(board):
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        board.set_piece(0, 0, Index(1, lambda: board.get_piece(0, 0)))


@pytest.mark.parametrize("inner", [lambda b: b.width(), lambda b: b.get_piece(1, 1), lambda b: str(b)])
def test_shared_borrows_stack(board, inner):
    seen = run_inside(lambda i: board.get_piece(i, 0), lambda: inner(board))
    assert "error" not in seen


def test_binding_errors_come_before_the_borrow(board):
    seen = run_inside(lambda i: board.set_piece(0, 0, i), lambda: board.get_piece(1))
    assert type(seen["error"]) is TypeError


# --- internal errors --------------------------------------------------------------

def test_internal_error_class(internal_error):
    assert internal_error.__bases__ == (BaseException,)
    assert not issubclass(internal_error, Exception)


def test_internal_error_is_not_an_exception(board, internal_error, capfd):
    with pytest.raises(BaseException) as caught:
        try:
            board.set_piece(0, 0, 2)
        except Exception:  # must not catch it
            pytest.fail("except Exception caught the internal error")
    assert type(caught.value) is internal_error
    assert caught.value.args == ("Invalid player value",)
    assert str(caught.value) == "Invalid player value"
    err = capfd.readouterr().err
    assert err.startswith(f"\nthread '<unnamed>' ({threading.get_native_id()}) ")
    assert err.endswith(":\nInvalid player value\n")
    assert "board_points.h:" in err


@pytest.mark.parametrize("col, row, piece", [(0, 0, 2), (0, 0, 0), (100, 100, 0), (4, 4, -128), (9, 0, 127)])
def test_invalid_piece_changes_nothing_and_frees_the_board(board, internal_error, col, row, piece, capfd):
    board.set_piece(4, 4, 1)
    before = str(board)
    with pytest.raises(internal_error, match="^Invalid player value$"):
        board.set_piece(col, row, piece)
    assert str(board) == before
    board.set_piece(0, 0, -1)
    assert board.get_piece(0, 0) == -1
    assert "Invalid player value" in capfd.readouterr().err


def test_internal_error_raised_by_python_code_is_passed_on(board, internal_error, capfd):
    original = internal_error("raised by a hook")

    def hook():
        raise original

    with pytest.raises(internal_error) as caught:
        board.get_piece(Index(0, hook), 0)
    assert caught.value is not original
    assert str(caught.value) == "raised by a hook"
    err = capfd.readouterr().err
    assert "Traceback" in err and "raised by a hook" in err
    assert "<unnamed>" not in err  # no second report
    assert board.get_piece(0, 0) is None


REPORTS_SCRIPT = """
from quovel_go import Board
for piece in (2, 3):
    try:
        Board(4, 4).set_piece(0, 0, piece)
    except BaseException:
        pass
"""


def reports_of_a_fresh_process(*options):
    """The report blocks that two internal errors write to standard error, each split
    into its lines after the message line."""
    env = {**os.environ, "PYTHONPATH": os.path.dirname(quovel_go.__file__)}
    err = subprocess.run([sys.executable, *options, "-c", REPORTS_SCRIPT],
                         capture_output=True, text=True, check=True, env=env).stderr
    blocks = err.split("\nthread '<unnamed>' (")
    assert blocks[0] == "" and len(blocks) == 3
    tails = []
    for block in blocks[1:]:
        head, message, *tail = block.split("\n")
        assert head.endswith(":") and message == "Invalid player value"
        tails.append(tail)
    return tails


def test_only_the_first_report_hints_at_backtraces():
    first, second = reports_of_a_fresh_process()
    assert len(first) == 2 and first[0] != "" and first[1] == ""  # one hint line
    assert second == [""]


def test_requested_backtraces_follow_every_report():
    [hint, _] = reports_of_a_fresh_process()[0]
    for tail in reports_of_a_fresh_process("-X", "faulthandler"):
        assert hint not in tail
        assert len(tail) > 3 and any("quovel_go" in line for line in tail)


# --- type objects -----------------------------------------------------------------

def test_type_names():
    assert Board.__module__ == "builtins"
    assert Board.__name__ == "Board"
    assert Board.__qualname__ == "Board"


def test_cannot_subclass():
    with pytest.raises(TypeError):
        class Mine(Board):
            pass


def test_instances_are_bare(board):
    with pytest.raises(AttributeError):
        board.x = 1
    with pytest.raises(AttributeError):
        board.width = 1
    assert not hasattr(board, "__dict__")
    with pytest.raises(TypeError):
        weakref.ref(board)
    assert not gc.is_tracked(board)


def test_class_object_accepts_attributes():
    Board.note = "kept"
    try:
        assert Board(4, 4).note == "kept"
    finally:
        del Board.note


@pytest.mark.parametrize("action", [pickle.dumps, copy.copy, copy.deepcopy])
def test_no_pickling_or_copying(board, action):
    with pytest.raises(TypeError):
        action(board)


@pytest.mark.parametrize("name, text_signature, signature", [
    ("standard", "()", "()"),
    ("width", "($self)", "()"),
    ("height", "($self)", "()"),
    ("get_piece", "($self, col, row)", "(col, row)"),
    ("set_piece", "($self, col, row, piece)", "(col, row, piece)"),
    ("clear", "($self)", "()"),
])
def test_method_signatures(board, name, text_signature, signature):
    assert getattr(Board, name).__text_signature__ == text_signature
    assert str(inspect.signature(getattr(board, name))) == signature


def test_class_signature():
    assert Board.__text_signature__ == "(width, height)"
    assert str(inspect.signature(Board)) == "(width, height)"


def test_method_table_order():
    methods = [name for name, value in vars(Board).items() if callable(value) and not name.startswith("_")]
    assert methods == ["standard", "width", "height", "get_piece", "set_piece", "clear"]


# --- kinds that only Game uses ----------------------------------------------------

@needs_game
@pytest.mark.parametrize("superko, expected", [
    (True, True), (False, False), (numpy.bool_(True), True), (numpy.bool_(False), False),
])
def test_bool_accepts_true_false_and_numpy_bool(superko, expected):
    assert quovel_go.Game.with_options(9, 9, 7.5, 40, 243, superko).superko() is expected


def numpy_named(name, **namespace):
    """A class that passes for NumPy's boolean scalar by its name and module."""
    return type(name, (), {"__module__": "numpy", **namespace})


@needs_game
def test_bool_uses_the_truth_slot_of_numpy_named_types():
    assert quovel_go.Game.with_options(9, 9, 7.5, 40, 243, numpy_named("bool", __bool__=lambda s: True)()).superko()


@needs_game
def test_internal_error_while_testing_for_numpy_bool_is_passed_on(internal_error, capfd):
    class Meta(type):
        @property
        def __module__(cls):
            raise internal_error("raised while reading __module__")

    with pytest.raises(internal_error, match="^raised while reading __module__$"):
        quovel_go.Game.with_options(9, 9, 7.5, 40, 243, Meta("bool", (), {})())
    assert "raised while reading __module__" in capfd.readouterr().err


@needs_game
@pytest.mark.parametrize("superko, message", [
    (1, "argument 'superko': 'int' object is not an instance of 'bool'"),
    (None, "argument 'superko': 'NoneType' object is not an instance of 'bool'"),
    (numpy.int64(1), "argument 'superko': 'int64' object is not an instance of 'bool'"),
    (numpy_named("bool_")(),
     "argument 'superko': object of type '<class 'numpy.bool_'>' does not define a '__bool__' conversion"),
    (numpy_named("boolean", __bool__=lambda s: True)(),
     "argument 'superko': 'boolean' object is not an instance of 'bool'"),
])
def test_bool_refuses_everything_else(superko, message):
    with pytest.raises(TypeError) as caught:
        quovel_go.Game.with_options(9, 9, 7.5, 40, 243, superko)
    assert str(caught.value) == message


class Floaty:
    def __float__(self):
        return 2.5


@needs_game
@pytest.mark.parametrize("komi, expected", [
    (0.1, 0.10000000149011612), (3, 3.0), (Floaty(), 2.5), (Index(4), 4.0), (1e300, float("inf")),
])
def test_float_kinds(komi, expected):
    assert quovel_go.Game.with_options(9, 9, komi, 40, 243, True).komi() == expected


@needs_game
def test_float_failures():
    with pytest.raises(TypeError, match="^argument 'komi': "):
        quovel_go.Game.with_options(9, 9, "x", 40, 243, True)
    with pytest.raises(OverflowError):
        quovel_go.Game.with_options(9, 9, 10**400, 40, 243, True)
    with pytest.raises(TypeError, match="^argument 'komi': "):
        quovel_go.Game.with_options(3, 9, "x", 0, 0, True)  # conversion before the size test


@needs_game
@pytest.mark.parametrize("move, message", [
    (None, "argument 'move_': 'None' is not an instance of 'Move'"),
    (5, "argument 'move_': 'int' object is not an instance of 'Move'"),
])
def test_object_argument_of_the_wrong_class(move, message):
    with pytest.raises(TypeError) as caught:
        quovel_go.Game(9, 9).make_move(move)
    assert str(caught.value) == message
