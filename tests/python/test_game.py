"""Game construction, state accessors, points, copies and display."""
import inspect
import math

import numpy
import pytest

import quovel_go
from quovel_go import Game, Move


def internal_error(call):
    """Runs call, which must abort with the internal-error exception; returns its text."""
    with pytest.raises(BaseException) as info:
        call()
    assert not isinstance(info.value, Exception)
    assert type(info.value).__bases__ == (BaseException,)
    return str(info.value)


@pytest.mark.parametrize(
    "width, height, min_moves, max_moves",
    [(4, 4, 8, 48), (9, 9, 40, 243), (13, 13, 84, 507), (19, 19, 180, 1083), (32, 32, 512, 3072), (4, 32, 64, 384)],
)
def test_defaults(width, height, min_moves, max_moves):
    game = Game(width, height)
    assert game.komi() == 7.5
    assert game.min_moves_before_pass_possible() == min_moves
    assert game.max_moves() == max_moves
    assert game.superko() is True
    assert game.turn() == 1
    assert game.move_count() == 0
    assert game.is_over() is False
    assert game.outcome() is None
    assert game.ko_point() is None
    assert (game.width(), game.height()) == (width, height)
    assert game.total_actions() == width * height + 1
    assert game.board_shape() == (height, width)


def test_board_shape_is_height_first():
    assert Game(9, 13).board_shape() == (13, 9)


def test_standard_is_the_19x19_default():
    standard, plain = Game.standard(), Game(19, 19)
    for name in ["komi", "min_moves_before_pass_possible", "max_moves", "superko", "width", "height",
                 "turn", "move_count", "state_hash", "transposition_hash", "score", "is_over", "outcome",
                 "ko_point", "total_actions", "board_shape", "legal_action_indices", "reward_absolute"]:
        assert getattr(standard, name)() == getattr(plain, name)()
    assert hash(standard) == hash(plain) and str(standard) == str(plain)
    assert repr(standard) == repr(plain) == "Game(width=19, height=19, turn=Black, over=false, superko=true)"


def test_with_options_keeps_low_16_bits_and_rounds_komi_to_32_bits():
    game = Game.with_options(9, 9, 0.1, 65536 + 7, 70000, False)
    assert game.komi() == 0.10000000149011612
    assert game.min_moves_before_pass_possible() == 7
    assert game.max_moves() == 4464
    assert game.superko() is False


@pytest.mark.parametrize(
    "komi, expected",
    [(7, 7.0), (-3.5, -3.5), (1e300, math.inf), (-1e300, -math.inf), (3.4028235677973366e38, math.inf),
     (math.nextafter(3.4028235677973366e38, 0), 3.4028234663852886e38), (math.inf, math.inf), (True, 1.0)],
)
def test_komi_stored_as_float32(komi, expected):
    assert Game.with_options(9, 9, komi, 0, 0, True).komi() == expected


def test_komi_keeps_nan_and_negative_zero():
    assert math.isnan(Game.with_options(9, 9, math.nan, 0, 0, True).komi())
    assert math.copysign(1.0, Game.with_options(9, 9, -0.0, 0, 0, True).komi()) == -1.0


@pytest.mark.parametrize(
    "args, error, message",
    [
        ((3, 19), ValueError, "Board width must be between 4 and 32"),
        ((300, 19), ValueError, "Board width must be between 4 and 32"),
        ((260, 19), ValueError, "Board width must be between 4 and 32"),
        ((3, 300), ValueError, "Board width must be between 4 and 32"),
        ((19, 33), ValueError, "Board height must be between 4 and 32"),
        ((19, 3), ValueError, "Board height must be between 4 and 32"),
        ((9,), TypeError, "Game.__new__() missing 1 required positional argument: 'height'"),
        ((9, 9, 9), TypeError, "Game.__new__() takes 2 positional arguments but 3 were given"),
    ],
)
def test_bad_construction(args, error, message):
    with pytest.raises(error) as info:
        Game(*args)
    assert str(info.value) == message
    with pytest.raises(error):
        if len(args) == 2:
            Game.with_options(*args, 7.5, 0, 0, True)
        else:
            raise error


def test_construction_keyword_errors():
    with pytest.raises(TypeError, match=r"^Game.__new__\(\) got an unexpected keyword argument 'heigth'$"):
        Game(width=9, heigth=9)
    with pytest.raises(TypeError, match=r"^Game.__new__\(\) got multiple values for argument 'width'$"):
        Game(9, width=9)
    assert Game(height=13, width=9).board_shape() == (13, 9)


def test_negative_or_non_integer_size():
    with pytest.raises(OverflowError):
        Game(-1, 9)
    with pytest.raises(TypeError, match=r"^argument 'width': "):
        Game(9.0, 9)


@pytest.mark.parametrize(
    "args, message",
    [
        ((9, 9, 7.5, 40), "Game.with_options() missing 2 required positional arguments: 'max_moves' and 'superko'"),
        ((9,), "Game.with_options() missing 5 required positional arguments: 'height', 'komi', "
               "'min_moves_before_pass_possible', 'max_moves', and 'superko'"),
        ((9, 9, 7.5, 40, 243, 1), "argument 'superko': 'int' object is not an instance of 'bool'"),
        ((3, 9, "x", 0, 0, True), "argument 'komi': "),
    ],
)
def test_with_options_type_errors(args, message):
    with pytest.raises(TypeError) as info:
        Game.with_options(*args)
    assert str(info.value).startswith(message)


def test_with_options_converts_all_before_the_size_check():
    with pytest.raises(TypeError, match="argument 'superko'"):
        Game.with_options(3, 9, 7.5, 0, 0, None)
    with pytest.raises(OverflowError):
        Game.with_options(3, 9, 7.5, -1, 0, True)


def test_with_options_accepts_numpy_bool():
    assert Game.with_options(9, 9, 7.5, 40, 243, numpy.bool_(True)).superko() is True
    assert Game.with_options(9, 9, 7.5, 40, 243, numpy.bool_(False)).superko() is False


@pytest.mark.parametrize("width, height", [(4, 4), (32, 32), (4, 32), (32, 4), (8, 8), (9, 9), (19, 19)])
def test_every_size_plays(width, height):
    game = Game(width, height)
    assert game.apply_action(width * height - 1)
    assert game.get_piece(width - 1, height - 1) == 1
    assert game.turn() == -1


class TestPoints:
    @pytest.fixture
    def game(self):
        return Game(9, 9)

    def test_set_and_replace(self, game):
        game.set_piece(2, 3, 1)
        assert game.get_piece(2, 3) == 1
        assert (game.move_count(), game.turn()) == (0, 1)
        game.set_piece(2, 3, -1)
        assert game.get_piece(2, 3) == -1
        game.set_piece(2, 3, None)
        assert game.get_piece(2, 3) is None

    def test_coordinates_reduced_to_a_byte(self, game):
        game.set_piece(256 + 2, 3, 1)
        assert game.get_piece(2, 3) == 1
        assert game.get_piece(256 + 2, 256 + 3) == 1

    @pytest.mark.parametrize("col, row", [(9, 0), (0, 9), (255, 255)])
    def test_off_board(self, game, col, row):
        before = game.state_hash()
        assert game.set_piece(col, row, 1) is None
        assert game.get_piece(col, row) is None
        assert game.state_hash() == before

    @pytest.mark.parametrize("col, row", [(0, 0), (9, 0), (100, 100)])
    def test_invalid_piece_is_internal_error_even_off_board(self, game, col, row):
        assert internal_error(lambda: game.set_piece(col, row, 5)) == "Invalid player value"
        assert game.get_piece(0, 0) is None
        game.set_piece(0, 0, 1)  # the borrow was released
        assert game.get_piece(0, 0) == 1

    @pytest.mark.parametrize("piece", [200, -129, 2**70])
    def test_piece_out_of_byte_range(self, game, piece):
        with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
            game.set_piece(0, 0, piece)

    def test_bad_argument_types(self, game):
        with pytest.raises(TypeError, match=r"^argument 'piece': "):
            game.set_piece(0, 0, "B")
        with pytest.raises(TypeError, match=r"^argument 'row': "):
            game.get_piece(0, 1.0)
        with pytest.raises(OverflowError):
            game.get_piece(-1, 0)

    def test_stone_without_liberties_can_be_written(self, game):
        game.set_piece(0, 0, 1)
        game.set_piece(1, 0, -1)
        game.set_piece(0, 1, -1)
        assert game.get_piece(0, 0) == 1


class Reenter:
    """An index that calls back into a game while its argument is being converted."""

    def __init__(self, action):
        self.action = action

    def __index__(self):
        self.action()
        return 0


def test_reentry_conflicts():
    game = Game(9, 9)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        game.set_piece(Reenter(game.komi), 0, 1)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        game.set_piece(Reenter(lambda: hash(game)), 0, 1)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        game.get_piece(Reenter(lambda: game.make_move(Move.pass_move())), 0)
    assert game.get_piece(Reenter(game.komi), 0) is None
    assert game.make_move(Move.place(0, 0))  # every borrow was released


def test_clone_is_independent():
    game = Game(9, 9)
    game.apply_action(10)
    copy = game.clone()
    assert copy is not game
    assert copy.state_hash() == game.state_hash()
    source = (game.state_hash(), game.transposition_hash(), hash(game), str(game))
    copy.apply_action(20)
    assert game.move_count() == 1 and copy.move_count() == 2
    assert game.board().get_piece(2, 2) is None
    assert (game.state_hash(), game.transposition_hash(), hash(game), str(game)) == source
    assert copy.state_hash() != game.state_hash()
    copy.unmake_move()
    assert copy.state_hash() == game.state_hash()


def test_board_is_a_copy():
    game = Game(9, 13)
    game.set_piece(3, 4, -1)
    board = game.board()
    assert isinstance(board, quovel_go.Board)
    assert (board.width(), board.height(), board.get_piece(3, 4)) == (9, 13, -1)
    board.set_piece(0, 0, 1)
    game.set_piece(3, 4, None)
    assert game.get_piece(0, 0) is None
    assert board.get_piece(3, 4) == -1
    assert str(game).endswith(str(game.board()))


@pytest.mark.parametrize("komi", [7.5, -3.0, 0.0])
def test_score_of_empty_board(komi):
    assert Game.with_options(9, 9, komi, 40, 243, True).score() == (0.0, komi)


def test_score_counts_area():
    game = Game(9, 9)
    game.apply_action(40)
    assert game.score() == (81.0, 7.5)
    game.apply_action(41)
    assert game.score() == (1.0, 8.5)


def test_display():
    game = Game(4, 4)
    board = "|.|.|.|.|\n" * 4 + " 0 1 2 3 \n"
    assert str(game) == "Game(turn: Black, is_over: false, outcome: None)\n" + board
    game.apply_action(0)
    assert str(game).startswith("Game(turn: White, is_over: false, outcome: None)\n")
    assert str(game).endswith("|.|.|.|.|\n|B|.|.|.|\n 0 1 2 3 \n")
    assert repr(game) == "Game(width=4, height=4, turn=White, over=false, superko=true)"
    assert repr(Game.with_options(13, 9, 7.5, 0, 0, False)) == (
        "Game(width=13, height=9, turn=Black, over=false, superko=false)")


@pytest.mark.parametrize("result, text", [("black", "Some(BlackWin)"), ("white", "Some(WhiteWin)"),
                                          ("draw", "Some(Draw)")])
def test_display_of_finished_game(result, text):
    from game_helpers import finished_game

    game = finished_game(result)
    assert str(game).startswith(f"Game(turn: White, is_over: true, outcome: {text})\n")
    assert repr(game) == "Game(width=4, height=4, turn=White, over=true, superko=true)"


def test_class_shape():
    assert Game.__module__ == "builtins"
    assert Game.__name__ == Game.__qualname__ == "Game"
    assert Game.__doc__ == ""
    assert str(inspect.signature(Game)) == "(width, height)"
    assert str(inspect.signature(Game.with_options)) == (
        "(width, height, komi, min_moves_before_pass_possible, max_moves, superko)")
    assert str(inspect.signature(Game(9, 9).get_piece)) == "(col, row)"
    with pytest.raises(TypeError):
        type("G", (Game,), {})
    with pytest.raises(AttributeError):
        Game(9, 9).x = 1
    first, second = Game(9, 9), Game(9, 9)
    assert first != second and first == first
    with pytest.raises(TypeError):
        first < second


def test_method_table():
    expected = [
        "with_options", "standard", "komi", "min_moves_before_pass_possible", "max_moves", "move_count", "score",
        "width", "height", "get_piece", "set_piece", "turn", "is_over", "legal_action_indices", "apply_action",
        "encode_spatial_planes", "encode_global_state_features", "decode_action", "total_actions", "board_shape",
        "spatial_input_plane_count", "global_input_feature_count", "reward_absolute", "reward_from_perspective", "outcome",
        "legal_moves", "is_legal_move", "make_move", "unmake_move", "board", "superko", "ko_point", "clone",
        "state_hash", "transposition_hash",
    ]
    methods = [name for name in Game.__dict__ if not name.startswith("__")]
    assert [name for name in methods if name in expected] == expected
    for name in expected:
        signature = inspect.signature(getattr(Game(9, 9), name))
        assert getattr(Game, name).__doc__ is None  # the doc string is the signature alone
        assert "self" not in signature.parameters


def test_no_arguments_for_accessors():
    with pytest.raises(TypeError):
        Game(9, 9).komi(1)
