"""GtpEngine with GNU Go as the engine: the mirror follows a real engine."""
import shutil

import pytest

from quovel_go import Game, GtpEngine, Move

COLUMNS = "ABCDEFGHJKLMNOPQRSTUVWXYZ"


@pytest.fixture
def gnugo():
    # Debian's GNU Go lives in /usr/games on older releases.
    program = shutil.which("gnugo") or "/usr/games/gnugo"
    engine = GtpEngine(program, ["--mode", "gtp", "--level", "0", "--seed", "3"], size=9)
    yield engine
    engine.quit()


def listed_stones(engine, colour):
    return {(COLUMNS.index(v[0]), int(v[1:]) - 1) for v in engine.send_command("list_stones", [colour]).split()}


def game_stones(game, colour):
    return {(c, r) for c in range(9) for r in range(9) if game.get_piece(c, r) == colour}


def test_self_play_follows_gnugo(gnugo):
    assert gnugo.engine_name() == "GNU Go"
    game = Game.with_options(9, 9, 7.5, 0, 65535, True)
    while not gnugo.is_over() and game.move_count() < 160:
        move = gnugo.genmove()
        if move is None:
            break
        assert game.make_move(move)
        assert (gnugo.turn(), gnugo.score(), gnugo.legal_moves()) == (game.turn(), game.score(), game.legal_moves())
        assert (listed_stones(gnugo, "black"), listed_stones(gnugo, "white")) == (game_stones(game, 1),
                                                                                game_stones(game, -1))
    assert game.move_count() > 20


def test_move_refused_by_gnugo_leaves_the_mirror_alone(gnugo):
    assert gnugo.send_command("play", ["black", "E5"]) == ""  # the mirror does not see it
    before = (gnugo.turn(), gnugo.legal_moves())
    with pytest.raises(RuntimeError, match="^GTP engine error: illegal move$"):
        gnugo.play(Move.place(4, 4))
    assert (gnugo.turn(), gnugo.legal_moves()) == before
    gnugo.play_as(1, Move.place(2, 2))  # GNU Go takes it: it does not keep turns
    assert listed_stones(gnugo, "black") == {(4, 4), (2, 2)}


def test_undo_with_gnugo(gnugo):
    gnugo.play(Move.place(4, 4))
    gnugo.genmove()
    gnugo.undo()
    assert gnugo.turn() == -1 and listed_stones(gnugo, "white") == set()
    assert len(gnugo.legal_moves()) == 81
    gnugo.undo()
    assert gnugo.turn() == 1 and listed_stones(gnugo, "black") == set()
    with pytest.raises(RuntimeError, match="^GTP engine error: cannot undo$"):
        gnugo.undo()
    assert gnugo.turn() == 1 and len(gnugo.legal_moves()) == 82
    assert gnugo.genmove() is not None and gnugo.turn() == -1


def test_requests_gnugo_would_never_answer_are_refused(gnugo):
    # Blank and comment lines get no answer at all: sent, they would hang the call.
    for cmd, args in [("", []), (" ", []), ("#", []), ("#name", []), ("name", ["#"]), ("name", ["a#b"])]:
        with pytest.raises(RuntimeError, match="^GTP protocol error: refusing to send "):
            gnugo.send_command(cmd, args)
    assert gnugo.engine_name() == "GNU Go"
    assert gnugo.send_command("boardsize", ["9"]) == ""
