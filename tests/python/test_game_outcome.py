"""The GameOutcome class, reached through Game.outcome()."""
import pytest

from game_helpers import finished_game
from quovel_go import GameOutcome

CASES = [
    # result, winner, is_draw, absolute, from Black, from White, str
    ("black", 1, False, 1.0, 1.0, -1.0, "Black wins"),
    ("white", -1, False, -1.0, -1.0, 1.0, "White wins"),
    ("draw", None, True, 0.0, 0.0, 0.0, "Draw"),
]


@pytest.mark.parametrize("result, winner, is_draw, absolute, black, white, text", CASES)
def test_values(result, winner, is_draw, absolute, black, white, text):
    outcome = finished_game(result).outcome()
    assert isinstance(outcome, GameOutcome)
    assert outcome.winner() == winner
    assert outcome.is_draw() is is_draw
    assert outcome.encode_winner_absolute() == absolute
    assert outcome.encode_winner_from_perspective(1) == black
    assert outcome.encode_winner_from_perspective(perspective=-1) == white
    assert str(outcome) == text
    assert repr(outcome) == f"GameOutcome({text})"


@pytest.mark.parametrize("result", ["black", "white", "draw"])
@pytest.mark.parametrize("perspective", [0, 2, -2, 127, -128])
def test_unrecognized_perspective(result, perspective):
    outcome = finished_game(result).outcome()
    with pytest.raises(BaseException) as info:
        outcome.encode_winner_from_perspective(perspective)
    assert not isinstance(info.value, Exception)
    assert str(info.value) == "Unrecognized perspective"


@pytest.mark.parametrize("perspective, error", [(200, OverflowError), (-129, OverflowError), (1.0, TypeError)])
def test_perspective_conversion(perspective, error):
    with pytest.raises(error):
        finished_game("black").outcome().encode_winner_from_perspective(perspective)


def test_equality():
    game = finished_game("white")
    first, second = game.outcome(), game.outcome()
    assert first is not second
    assert (first == second) is True and (first != second) is False
    assert first != finished_game("black").outcome()
    assert (first == None) is False and (first != 1) is True  # noqa: E711
    with pytest.raises(TypeError):
        first < second


def test_unhashable_and_not_callable():
    with pytest.raises(TypeError):
        hash(finished_game("draw").outcome())
    with pytest.raises(TypeError):
        GameOutcome()
    with pytest.raises(TypeError):
        type("O", (GameOutcome,), {})
    assert [n for n in GameOutcome.__dict__ if not n.startswith("__")] == [
        "winner", "encode_winner_absolute", "encode_winner_from_perspective", "is_draw"]
