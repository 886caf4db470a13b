"""Playing, testing and listing moves; action indices; rewards."""
import pytest

from game_helpers import finished_game, ko_game, random_game
from quovel_go import Game, Move


@pytest.fixture
def game():
    return Game(9, 9)


@pytest.fixture
def passable():
    return Game.with_options(9, 9, 7.5, 0, 243, True)


@pytest.mark.parametrize("action, col, row", [(0, 0, 0), (9, 0, 1), (40, 4, 4), (80, 8, 8)])
def test_apply_action_places(game, action, col, row):
    assert game.apply_action(action) is True
    assert game.get_piece(col, row) == 1
    assert (game.move_count(), game.turn()) == (1, -1)


@pytest.mark.parametrize("action", [81, 82, 1000, 2**64 - 1])
def test_apply_action_refused(game, action):
    assert game.apply_action(action) is False
    assert (game.move_count(), game.turn()) == (0, 1)


def test_pass_after_min_moves(passable):
    assert passable.apply_action(81) is True
    assert passable.turn() == -1 and passable.move_count() == 1
    assert passable.apply_action(81) is True
    assert passable.is_over()


@pytest.mark.parametrize("action, expected", [(0, Move.place(0, 0)), (40, Move.place(4, 4)), (80, Move.place(8, 8)),
                                              (81, Move.pass_move()), (82, None)])
def test_decode_action_ignores_legality(game, action, expected):
    game.apply_action(40)
    assert game.decode_action(action) == expected


def test_decode_action_on_rectangle():
    game = Game(9, 13)
    assert game.decode_action(116) == Move.place(8, 12)
    assert game.decode_action(117) == Move.pass_move()
    assert game.decode_action(118) is None


@pytest.mark.parametrize("method", ["apply_action", "decode_action"])
def test_action_argument_errors(game, method):
    call = getattr(game, method)
    for bad in (-1, 2**64):
        with pytest.raises(OverflowError):
            call(bad)
    with pytest.raises(TypeError, match=rf"^argument 'action': "):
        call(1.5)
    with pytest.raises(TypeError, match=rf"^Game.{method}\(\) takes 1 positional arguments but 2 were given$"):
        call(1, 2)
    assert call(action=0) is not None


def test_legal_listing_of_fresh_game(game, passable):
    assert game.legal_action_indices() == list(range(81))
    assert passable.legal_action_indices() == list(range(82))
    assert passable.legal_moves()[-1] == Move.pass_move()
    assert game.legal_moves() == [Move.place(i % 9, i // 9) for i in range(81)]


def test_make_move_and_is_legal_move(game):
    assert game.is_legal_move(Move.place(3, 3))
    assert not game.is_legal_move(Move.pass_move())
    assert game.make_move(Move.place(3, 3)) is True
    assert not game.is_legal_move(Move.place(3, 3))
    assert game.make_move(move_=Move.place(3, 3)) is False
    assert game.move_count() == 1


@pytest.mark.parametrize("move", [Move.place(300, 0), Move.place(9, 0), Move.place(0, 9), Move.place(255, 255)])
def test_off_board_move_refused(game, move):
    assert game.is_legal_move(move) is False
    assert game.make_move(move) is False
    assert game.move_count() == 0


@pytest.mark.parametrize("bad, text", [(3, "'int' object is not an instance of 'Move'"),
                                       (None, "'None' is not an instance of 'Move'"),
                                       (Game(9, 9), "'Game' object is not an instance of 'Move'")])
def test_move_argument_must_be_a_move(game, bad, text):
    for method in (game.make_move, game.is_legal_move):
        with pytest.raises(TypeError) as info:
            method(bad)
        assert str(info.value) == f"argument 'move_': {text}"


def test_ko():
    game = ko_game()
    assert game.ko_point() == (1, 1)
    assert game.get_piece(1, 1) is None
    retake = Move.place(1, 1)
    assert not game.is_legal_move(retake)
    assert game.apply_action(10) is False
    assert 10 not in game.legal_action_indices()
    assert retake not in game.legal_moves()
    assert game.apply_action(80)  # White plays elsewhere; the ko point clears
    assert game.ko_point() is None
    game.unmake_move()
    assert game.ko_point() == (1, 1)


def test_finished_game_refuses_everything():
    game = finished_game("black")
    assert game.legal_moves() == [] and game.legal_action_indices() == []
    assert game.apply_action(5) is False and game.make_move(Move.pass_move()) is False
    assert game.is_legal_move(Move.place(0, 0)) is False


def test_unmake_move(game):
    assert game.unmake_move() is False
    game.apply_action(4)
    assert game.unmake_move() is True
    assert (game.move_count(), game.turn(), game.get_piece(4, 0)) == (0, 1, None)
    assert game.unmake_move() is False


def test_capture_playable_again_after_edit_and_take_back():
    game = Game(9, 9)
    game.set_piece(1, 0, 1)
    game.set_piece(0, 0, -1)  # in atari
    fresh = game.clone()
    assert game.make_move(Move.place(0, 1))
    game.set_piece(5, 5, 1)
    assert game.unmake_move()
    game.set_piece(5, 5, None)
    assert game.is_legal_move(Move.place(0, 1))
    assert game.state_hash() == fresh.state_hash()


# Edits between Black's capture at (0, 1) of White's (0, 0) and its take-back, then the
# edits that put the other stones back.
EDITS_BEFORE_TAKE_BACK = {
    "placed point emptied": ([(0, 1, None)], []),
    "placed point turned white": ([(0, 1, -1)], []),
    "captured point black": ([(0, 0, 1)], []),
    "captured point white again": ([(0, 0, -1)], []),
    "elsewhere": ([(5, 5, 1), (1, 0, None)], [(5, 5, None), (1, 0, 1)]),
    # The board with White to move as it stood after Black's (4, 4), which is stored.
    "back to a stored position": ([(6, 6, None), (0, 1, None), (0, 0, -1)], [(6, 6, -1)]),
}


@pytest.mark.parametrize("edits, put_back", EDITS_BEFORE_TAKE_BACK.values(), ids=EDITS_BEFORE_TAKE_BACK.keys())
def test_take_back_removes_the_position_its_move_added(edits, put_back):
    game = Game(9, 9)
    game.set_piece(1, 0, 1)
    game.set_piece(0, 0, -1)
    assert game.make_move(Move.place(4, 4)) and game.make_move(Move.place(6, 6))
    before = game.clone()
    capture = Move.place(0, 1)
    assert game.make_move(capture) and game.get_piece(0, 0) is None
    for col, row, piece in edits:
        game.set_piece(col, row, piece)
    assert game.unmake_move()
    for col, row, piece in put_back:
        game.set_piece(col, row, piece)
    assert str(game) == str(before)
    assert game.state_hash() == before.state_hash()
    assert game.legal_moves() == before.legal_moves()
    assert game.make_move(capture)


REWARDS = [("black", 1.0, 1.0, -1.0), ("white", -1.0, -1.0, 1.0), ("draw", 0.0, 0.0, 0.0)]


@pytest.mark.parametrize("result, absolute, black, white", REWARDS)
def test_rewards_of_finished_game(result, absolute, black, white):
    game = finished_game(result)
    assert game.reward_absolute() == absolute
    assert game.reward_from_perspective(1) == black
    assert game.reward_from_perspective(perspective=-1) == white
    assert game.unmake_move()
    assert (game.reward_absolute(), game.reward_from_perspective(1), game.reward_from_perspective(-1)) == (0, 0, 0)


@pytest.mark.parametrize("perspective", [0, 2, -128, 127])
def test_perspective_checked_only_for_a_result(game, perspective):
    assert game.reward_from_perspective(perspective) == 0.0
    finished = finished_game("draw")
    with pytest.raises(BaseException) as info:
        finished.reward_from_perspective(perspective)
    assert not isinstance(info.value, Exception)
    assert str(info.value) == "Invalid perspective"
    assert finished.unmake_move()  # the borrow was released


@pytest.mark.parametrize("perspective", [300, -129])
def test_perspective_out_of_byte_range(game, perspective):
    for target in (game, finished_game("white")):
        with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
            target.reward_from_perspective(perspective)


@pytest.mark.parametrize("width, height, seed, superko", [(9, 9, 1, True), (9, 9, 2, False), (5, 7, 3, True),
                                                          (19, 19, 4, True), (11, 6, 5, False), (4, 4, 6, True)])
def test_listings_agree_on_random_games(width, height, seed, superko):
    """legal_action_indices() is legal_moves() encoded; take-back and replay restore every state."""
    game, actions = random_game(width, height, seed, superko)
    replay = Game.with_options(width, height, 7.5, width * height // 2, 3 * width * height, superko)
    states = []
    for action in actions:
        moves = replay.legal_moves()
        assert replay.legal_action_indices() == [m.encode(width, height) for m in moves]
        assert all(replay.is_legal_move(m) for m in moves)
        states.append((replay.state_hash(), str(replay), replay.ko_point()))
        assert replay.decode_action(action) in moves
        assert replay.apply_action(action)
    assert replay.state_hash() == game.state_hash()
    final = game.state_hash()
    for state in reversed(states):
        assert game.unmake_move()
        assert (game.state_hash(), str(game), game.ko_point()) == state
    assert game.unmake_move() is False
    for action in actions:
        assert game.apply_action(action)
    assert game.state_hash() == final and game.is_over()
