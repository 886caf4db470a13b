"""The GtpEngine class against a scripted engine: what is sent, in which order, what is
not sent, and how the mirror game follows."""
import fcntl
import os
import sys
import threading
import time

import pytest

from gtp_fakes import EVERY_METHOD_BUT_QUIT, fake, interrupt_soon  # noqa: F401 (a fixture)
from quovel_go import GtpEngine, Move

START_19 = ["boardsize 19", "clear_board", "komi 7.5"]
START_9 = ["boardsize 9", "clear_board", "komi 7.5"]
FRESH_9 = [Move.place(i % 9, i // 9) for i in range(81)] + [Move.pass_move()]


def mirror_state(engine):
    return engine.turn(), engine.is_over(), engine.score(), engine.legal_moves()


# --- start-up ------------------------------------------------------------------------

def test_defaults(fake):
    engine = fake.start(size=19)
    assert fake.log() == START_19
    assert (engine.turn(), engine.size(), engine.is_over(), engine.score()) == (1, 19, False, (0.0, 7.5))
    engine.quit()
    assert fake.log()[3] == "quit"


def test_start_up_with_options(fake):
    engine = GtpEngine(sys.executable, tuple(fake.args()), 13, 6.0)
    fake.engines.append(engine)
    assert fake.log() == ["boardsize 13", "clear_board", "komi 6"]
    assert engine.size() == 13 and engine.score() == (0.0, 6.0)


def test_fresh_legal_moves(fake):
    assert fake.start().legal_moves() == FRESH_9


@pytest.mark.parametrize("failing, reply, message, sent", [
    ("boardsize", "?unacceptable size", "GTP engine error: unacceptable size", ["boardsize 9", "quit"]),
    ("clear_board", "?no", "GTP engine error: no", ["boardsize 9", "clear_board", "quit"]),
    ("komi", "?bad komi", "GTP engine error: bad komi", START_9 + ["quit"]),
    ("clear_board", "exit 3", "GTP engine process is not running: ", ["boardsize 9", "clear_board"]),
])
def test_failed_start_up_shuts_the_engine_down(fake, failing, reply, message, sent):
    with pytest.raises(RuntimeError) as caught:
        fake.start({failing: [reply]})
    assert str(caught.value).startswith(message)
    if reply.startswith("exit"):
        assert "GTP `clear_board`, status exit status: 3" in str(caught.value)
    assert fake.log() == sent


@pytest.mark.parametrize("size", [3, 26, 0, 255])
def test_unsupported_size_starts_nothing(size):
    with pytest.raises(RuntimeError, match=f"^unsupported board size: {size}$"):
        GtpEngine("/nonexistent/engine", size=size)


def test_missing_program():
    with pytest.raises(RuntimeError, match=r"^GTP I/O error: .* \(os error 2\)$"):
        GtpEngine("/nonexistent/engine", ["--mode", "gtp"])


# --- vertex forms --------------------------------------------------------------------

def test_vertices_written(fake):
    engine = fake.start(size=25)
    moves = [(0, 0, "A1"), (7, 0, "H1"), (8, 0, "J1"), (24, 24, "Z25"), (3, 15, "D16"), (18, 18, "T19")]
    for col, row, _ in moves:
        engine.play(Move.place(col, row))
    engine.play(Move.pass_move())
    colours = ["black", "white"] * 4
    expected = [f"play {c} {v}" for c, (_, _, v) in zip(colours, moves)] + ["play black pass"]
    assert fake.sent_after_start() == expected
    assert engine.turn() == -1


@pytest.mark.parametrize("answer, move", [
    ("D4", Move.place(3, 3)), ("d4", Move.place(3, 3)), ("D04", Move.place(3, 3)), ("D+4", Move.place(3, 3)),
    ("j10", Move.place(8, 9)), ("T19", Move.place(18, 18)), ("A1", Move.place(0, 0)),
    ("PASS", Move.pass_move()), ("Pass", Move.pass_move()), ("pass", Move.pass_move()),
])
def test_vertices_read(fake, answer, move):
    engine = fake.start({"genmove": [f"= {answer} "]}, size=19)
    assert engine.genmove() == move
    assert engine.turn() == -1
    assert fake.sent_after_start() == ["genmove black"]


@pytest.mark.parametrize("answer, text", [
    ("I5", "I"), ("i5", "i"), ("5D", "5"), ("\u00e95", "\u00e9"), ("A", "A"), ("", ""), ("A0", "A0"),
    ("A256", "A256"), ("A-1", "A-1"), ("A5x", "A5x"), ("A 5", "A 5"), ("A+", "A+"), ("resigns", "resigns"),
])
def test_unreadable_vertex_sends_nothing_more(fake, answer, text):
    engine = fake.start({"genmove": ["=" + answer]})
    with pytest.raises(RuntimeError) as caught:
        engine.genmove()
    assert str(caught.value) == f"invalid GTP vertex: {text}"
    assert fake.sent_after_start() == ["genmove black"]
    assert engine.turn() == 1


@pytest.mark.parametrize("answer", ["resign", "Resign", " RESIGN "])
def test_resignation(fake, answer):
    engine = fake.start({"genmove": ["=" + answer]})
    before = mirror_state(engine)
    assert engine.genmove() is None
    assert mirror_state(engine) == before
    assert fake.sent_after_start() == ["genmove black"]


def test_pass_changes_sides(fake):
    engine = fake.start({"genmove": ["=pass"]})
    assert engine.genmove().is_pass()
    assert engine.turn() == -1


# --- the mirror never silently disagrees ---------------------------------------------

@pytest.mark.parametrize("call, message", [
    (lambda e: e.play_as(-1, Move.place(2, 2)), "invalid GTP color: white is not the side to move (black is)"),
    (lambda e: e.genmove_as(-1), "invalid GTP color: white is not the side to move (black is)"),
    (lambda e: e.play_as(2, Move.place(2, 2)), "Invalid player value"),
    (lambda e: e.play_as(0, Move.place(2, 2)), "Invalid player value"),
    (lambda e: e.genmove_as(-2), "Invalid player value"),
    (lambda e: e.play(Move.place(9, 0)), "invalid GTP move: local game rejected move: Place(9, 0)"),
    (lambda e: e.play(Move.place(255, 255)), "invalid GTP move: local game rejected move: Place(255, 255)"),
])
def test_refused_before_sending(fake, call, message):
    engine = fake.start()
    before = mirror_state(engine)
    with pytest.raises(RuntimeError) as caught:
        call(engine)
    assert str(caught.value) == message
    assert fake.sent_after_start() == []
    assert mirror_state(engine) == before


def test_colour_of_the_side_to_move(fake):
    engine = fake.start({"genmove": ["=C3"]})
    engine.play_as(1, Move.place(4, 4))
    assert engine.genmove_as(-1) == Move.place(2, 2)
    with pytest.raises(RuntimeError, match="^invalid GTP color: white is not the side to move"):
        engine.play_as(-1, Move.place(0, 0))
    engine.play_as(1, Move.place(0, 0))
    with pytest.raises(RuntimeError, match="^invalid GTP color: black is not the side to move"):
        engine.genmove_as(1)
    assert fake.sent_after_start() == ["play black E5", "genmove white", "play black A1"]


def test_occupied_point_and_ended_game_are_not_sent(fake):
    engine = fake.start()
    engine.play(Move.place(4, 4))
    with pytest.raises(RuntimeError, match=r"^invalid GTP move: local game rejected move: Place\(4, 4\)$"):
        engine.play(Move.place(4, 4))
    engine.play(Move.pass_move())
    engine.play(Move.pass_move())
    assert engine.is_over()
    with pytest.raises(RuntimeError, match="^invalid GTP move: local game rejected move: Pass$"):
        engine.play(Move.pass_move())
    assert fake.sent_after_start() == ["play black E5", "play white pass", "play black pass"]


@pytest.mark.parametrize("answers, refused", [
    (["=E5", "=E5"], "Place(4, 4)"),  # occupied
    (["=E5", "=Z25"], "Place(24, 24)"),  # off the board
])
def test_engine_move_refused_by_the_mirror_is_undone(fake, answers, refused):
    engine = fake.start({"genmove": answers})
    for _ in answers[1:]:
        engine.genmove()
    before = mirror_state(engine)
    with pytest.raises(RuntimeError) as caught:
        engine.genmove()
    assert str(caught.value) == f"invalid GTP move: local game rejected engine move: {refused}"
    assert mirror_state(engine) == before
    colours = ["black", "white"] * 2
    assert fake.sent_after_start() == [f"genmove {c}" for c in colours[:len(answers)]] + ["undo"]
    engine.undo()  # still in step
    assert engine.turn() == -before[0]


@pytest.mark.parametrize("call", [lambda e: e.genmove(), lambda e: e.genmove_as(1), lambda e: e.genmove_as(-1)])
def test_no_move_is_asked_for_on_a_finished_game(fake, call):
    engine = fake.start({"genmove": ["=pass", "=pass", "=A1"]})
    engine.genmove()
    engine.genmove()
    before = mirror_state(engine)
    assert before[1]
    with pytest.raises(RuntimeError, match="^invalid GTP move: the local game is over$"):
        call(engine)
    assert mirror_state(engine) == before
    assert fake.sent_after_start() == ["genmove black", "genmove white"]


@pytest.mark.parametrize("undo_reply", ["?cannot undo", "exit 2"])
def test_failed_take_back_leaves_the_engine_out_of_step(fake, undo_reply):
    engine = fake.start({"genmove": ["=E5", "=E5"], "undo": [undo_reply]})
    engine.genmove()
    with pytest.raises(RuntimeError) as caught:
        engine.genmove()
    assert str(caught.value).startswith(
        "invalid GTP move: local game rejected engine move: Place(4, 4); undo on the engine failed (")
    assert str(caught.value).endswith("); the engine is out of step until it is shut down")
    for call in [lambda: engine.play(Move.place(0, 0)), engine.genmove, engine.undo, engine.clear_board,
                 lambda: engine.set_komi(5.5), lambda: engine.send_command("showboard", [])]:
        with pytest.raises(RuntimeError, match="^GTP protocol error: engine is out of step"):
            call()
    assert engine.engine_name() is None and engine.engine_version() is None
    assert engine.turn() == -1 and len(engine.legal_moves()) == 81
    assert fake.sent_after_start() == ["genmove black", "genmove white", "undo"]


# --- engine errors and the other commands --------------------------------------------

@pytest.mark.parametrize("call, command", [
    (lambda e: e.play(Move.place(2, 2)), "play white C3"),
    (lambda e: e.genmove(), "genmove white"),
    (lambda e: e.undo(), "undo"),
    (lambda e: e.clear_board(), "clear_board"),
    (lambda e: e.set_komi(0.5), "komi 0.5"),
])
def test_engine_error_leaves_the_mirror_alone(fake, call, command):
    name = command.split()[0]
    first = ["="] if name in ("clear_board", "komi", "play") else []  # answers before the failing one
    engine = fake.start({name: first + ["? illegal move"]})
    engine.play(Move.place(4, 4))
    before = mirror_state(engine)
    with pytest.raises(RuntimeError, match="^GTP engine error: illegal move$"):
        call(engine)
    assert mirror_state(engine) == before
    assert fake.sent_after_start() == ["play black E5", command]
    engine.play(Move.place(0, 0))  # still usable
    assert engine.turn() == 1


def test_undo(fake):
    engine = fake.start()
    engine.undo()  # an empty mirror stays as it is, and the command is still sent
    engine.play(Move.place(4, 4))
    engine.play(Move.place(3, 3))
    engine.undo()
    assert engine.turn() == -1 and len(engine.legal_moves()) == 81
    assert fake.sent_after_start() == ["undo", "play black E5", "play white D4", "undo"]


def test_komi_is_kept_over_clear_board(fake):
    engine = fake.start()
    engine.play(Move.place(4, 4))
    engine.set_komi(6.5)
    assert engine.score() == (81.0, 6.5)
    engine.clear_board()
    assert mirror_state(engine) == (1, False, (0.0, 6.5), FRESH_9)
    assert fake.sent_after_start() == ["play black E5", "komi 6.5", "clear_board"]


def test_set_komi_rounds_to_float32(fake):
    engine = fake.start()
    engine.set_komi(0.1)
    assert engine.score() == (0.0, 0.10000000149011612)
    assert fake.sent_after_start() == ["komi 0.1"]


def test_send_command_leaves_the_mirror_alone(fake):
    engine = fake.start({"list_commands": ["=play\n genmove\nquit"]})
    before = mirror_state(engine)
    assert engine.send_command("play", ["black", "D4"]) == ""
    assert engine.send_command("list_commands", []) == "play\n genmove\nquit"
    assert engine.send_command(cmd="undo", args=()) == ""
    assert mirror_state(engine) == before
    assert fake.sent_after_start() == ["play black D4", "list_commands", "undo"]


@pytest.mark.parametrize("cmd, args, message", [
    ("", [], "refusing to send an empty command name"),
    (" ", [], "refusing to send a space in the command name"),
    ("list_commands extra", [], "refusing to send a space in the command name"),
    ("#", [], "refusing to send '#' in the command name"),
    ("#name", [], "refusing to send '#' in the command name"),
    ("name", ["a", "b#c"], "refusing to send '#' in argument 2"),
    ("name\n", [], "refusing to send control character 0x0A in the command name"),
])
def test_requests_no_engine_answers_are_refused(fake, cmd, args, message):
    engine = fake.start()
    with pytest.raises(RuntimeError) as caught:
        engine.send_command(cmd, args)
    assert str(caught.value) == "GTP protocol error: " + message
    assert engine.send_command("echo", ["a b", " c"]) == ""  # spaces inside arguments are sent as they are
    assert fake.sent_after_start() == ["echo a b  c"]


def test_engine_gets_only_its_three_pipes(fake):
    # Descriptors of this process without close-on-exec, low and high.
    low = os.open(os.devnull, os.O_RDONLY)
    os.set_inheritable(low, True)
    high = fcntl.fcntl(low, fcntl.F_DUPFD, 250)
    try:
        assert os.get_inheritable(low) and os.get_inheritable(high)
        assert fake.start({"fds": ["fds"]}).send_command("fds", []) == "0 1 2"
    finally:
        os.close(low)
        os.close(high)


@pytest.mark.parametrize("script, name, version", [
    ({"name": ["=Fake Engine"], "version": ["= 1.2 "]}, "Fake Engine", "1.2"),
    ({"name": ["?unknown command"], "version": ["?unknown command"]}, None, None),
    ({"name": ["exit 1"]}, None, None),
])
def test_name_and_version(fake, script, name, version):
    engine = fake.start(script)
    assert (engine.engine_name(), engine.engine_version()) == (name, version)


def test_engine_gone_keeps_failing_until_quit(fake):
    engine = fake.start({"genmove": ["exit 4"]})
    for _ in range(2):
        with pytest.raises(RuntimeError, match="^GTP engine process is not running: "):
            engine.genmove()
    assert engine.turn() == 1
    engine.quit()


# --- the shut-down state -------------------------------------------------------------

def test_every_method_after_quit(fake):
    engine = fake.start()
    assert engine.quit() is None
    assert fake.sent_after_start()[0] == "quit"
    for name, call in EVERY_METHOD_BUT_QUIT.items():
        with pytest.raises(RuntimeError, match="^GTP engine has been shut down$"):
            call(engine)
    with pytest.raises(RuntimeError, match="^Invalid player value$"):
        engine.play_as(2, Move.place(0, 0))
    with pytest.raises(TypeError, match="^argument 'm': "):
        engine.play(5)
    assert engine.quit() is None


def test_release_shuts_the_engine_down(fake):
    engine = GtpEngine(sys.executable, fake.args())
    del engine
    assert fake.log() == START_19 + ["quit"]


# --- arguments and borrows -----------------------------------------------------------

@pytest.mark.parametrize("call, error, message", [
    (lambda e: e.play(5), TypeError, "argument 'm': 'int' object is not an instance of 'Move'"),
    (lambda e: e.play(None), TypeError, "argument 'm': 'None' is not an instance of 'Move'"),
    (lambda e: e.play_as(128, Move.pass_move()), OverflowError, None),
    (lambda e: e.play_as(1.0, Move.pass_move()), TypeError, "argument 'player': "),
    (lambda e: e.play_as(1, "D4"), TypeError, "argument 'm': 'str' object is not an instance of 'Move'"),
    (lambda e: e.genmove_as("black"), TypeError, "argument 'player': "),
    (lambda e: e.set_komi("7.5"), TypeError, "argument 'komi': "),
    (lambda e: e.send_command(1, []), TypeError, "argument 'cmd': 'int' object is not an instance of 'str'"),
    (lambda e: e.send_command("name", "x"), TypeError, "argument 'args': "),
    (lambda e: e.send_command("name", None), TypeError,
     "argument 'args': 'NoneType' object is not an instance of 'Sequence'"),
    (lambda e: e.send_command("name", {"a": 1}), TypeError,
     "argument 'args': 'dict' object is not an instance of 'Sequence'"),
    (lambda e: e.send_command("name", ["a", 2]), TypeError,
     "argument 'args': 'int' object is not an instance of 'str'"),
    (lambda e: e.send_command("name", ["a", None]), TypeError,
     "argument 'args': 'None' is not an instance of 'str'"),
    (lambda e: e.send_command(None, []), TypeError, "argument 'cmd': 'None' is not an instance of 'str'"),
    (lambda e: e.send_command("name"), TypeError,
     "GtpEngine.send_command() missing 1 required positional argument: 'args'"),
    (lambda e: e.send_command("\ud800", []), UnicodeEncodeError, None),
    (lambda e: e.play_as(1, Move.pass_move(), 3), TypeError,
     "GtpEngine.play_as() takes 2 positional arguments but 3 were given"),
    (lambda e: e.genmove(1), TypeError, None),
    (lambda e: e.set_komi(kom=1.0), TypeError, "GtpEngine.set_komi() got an unexpected keyword argument 'kom'"),
])
def test_method_argument_errors(fake, call, error, message):
    engine = fake.start()
    with pytest.raises(error) as caught:
        call(engine)
    if message is not None:
        assert str(caught.value).startswith(message)
    assert fake.sent_after_start() == []


@pytest.mark.parametrize("kwargs, error, message", [
    ({}, TypeError, "GtpEngine.__new__() missing 1 required positional argument: 'program'"),
    ({"program": 5}, TypeError, "argument 'program': 'int' object is not an instance of 'str'"),
    ({"program": "x", "args": "--mode gtp"}, TypeError, "argument 'args': "),
    ({"program": "x", "args": None}, TypeError,
     "argument 'args': 'NoneType' object is not an instance of 'Sequence'"),
    ({"program": "x", "size": 256}, OverflowError, None),
    ({"program": "x", "size": -1}, OverflowError, None),
    ({"program": "x", "size": 3, "komi": "7.5"}, TypeError, "argument 'komi': "),
    ({"program": "x", "colour": 1}, TypeError, "GtpEngine.__new__() got an unexpected keyword argument 'colour'"),
])
def test_constructor_argument_errors(kwargs, error, message):
    with pytest.raises(error) as caught:
        GtpEngine(**kwargs)
    if message is not None:
        assert str(caught.value).startswith(message)


def test_constructor_positional_limit():
    with pytest.raises(TypeError, match=r"takes from 1 to 4 positional arguments but 5 were given"):
        GtpEngine("x", [], 9, 7.5, 1)


class Index:
    def __init__(self, value, hook):
        self.value, self.hook = value, hook

    def __index__(self):
        self.hook()
        return self.value


@pytest.mark.parametrize("inner, message", [
    (lambda e: e.turn(), "Already mutably borrowed"),
    (lambda e: e.size(), "Already mutably borrowed"),
    (lambda e: e.undo(), "Already borrowed"),
    (lambda e: e.quit(), "Already borrowed"),
])
def test_borrow_conflicts(fake, inner, message):
    engine = fake.start()
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        engine.play_as(Index(1, lambda: inner(engine)), Move.place(0, 0))
    assert fake.sent_after_start() == []
    engine.play_as(1, Move.place(0, 0))  # the borrow was given back
    assert engine.turn() == -1


# --- the class -----------------------------------------------------------------------

DOCS = {
    "play": "play($self, m)\n--\n\nPlay a move for the current turn's player.",
    "play_as": "play_as($self, player, m)\n--\n\nPlay a move as a specific player (1=Black, -1=White).",
    "genmove": "genmove($self)\n--\n\nAsk the engine to generate a move. Returns a PyMove, or None if the engine "
               "resigns.",
    "genmove_as": "genmove_as($self, player)\n--\n\nAsk the engine to generate a move as a specific player.",
    "undo": "undo($self)\n--\n\nUndo the last move.",
    "clear_board": "clear_board($self)\n--\n\nClear the board.",
    "set_komi": "set_komi($self, komi)\n--\n\nSet komi.",
    "turn": "turn($self)\n--\n\nGet the current turn (1=Black, -1=White).",
    "is_over": "is_over($self)\n--\n\nCheck if the game is over.",
    "legal_moves": "legal_moves($self)\n--\n\nGet legal moves.",
    "score": "score($self)\n--\n\nGet the score as (black_score, white_score).",
    "size": "size($self)\n--\n\nGet the board size.",
    "engine_name": "engine_name($self)\n--\n\nGet the engine's name, or None if the engine doesn't support it.",
    "engine_version": "engine_version($self)\n--\n\nGet the engine's version, or None if the engine doesn't "
                      "support it.",
    "send_command": "send_command($self, cmd, args)\n--\n\nSend a raw GTP command. Returns the response string.",
    "quit": "quit($self)\n--\n\nShut down the engine process.",
}


def test_methods_in_order_with_docstrings():
    methods = [name for name in vars(GtpEngine) if not name.startswith("__")]
    assert methods == list(DOCS)
    for name, doc in DOCS.items():
        signature, sentence = doc.split("\n--\n\n")
        method = getattr(GtpEngine, name)
        assert (method.__text_signature__, method.__doc__) == (signature[len(name):], sentence)
    assert GtpEngine.__doc__ == ""
    assert GtpEngine.__text_signature__ == "(program, args=..., size=19, komi=7.5)"


def test_class_rules(fake):
    engine = fake.start()
    with pytest.raises(TypeError):
        type("Sub", (GtpEngine,), {})
    with pytest.raises(AttributeError):
        engine.colour = 1
    assert not hasattr(engine, "__dict__")


# --- interruption --------------------------------------------------------------------

def test_keyboard_interrupt_breaks_a_hung_command_off(fake):
    engine = fake.start({"genmove": ["hang"]})
    timer = interrupt_soon()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        engine.genmove()
    timer.join()
    assert time.monotonic() - started < 5
    assert engine.turn() == 1
    with pytest.raises(RuntimeError):
        engine.play(Move.place(0, 0))  # the exchange was cut in half
    started = time.monotonic()
    engine.quit()
    assert time.monotonic() - started < 10


def test_other_threads_run_while_the_engine_thinks(fake):
    engine = fake.start({"genmove": ["hang"]})
    seen = []

    def probe():
        time.sleep(0.1)
        try:
            engine.turn()
        except RuntimeError as error:
            seen.append(str(error))

    thread = threading.Thread(target=probe)
    thread.start()
    timer = interrupt_soon(0.6)
    with pytest.raises(KeyboardInterrupt):
        engine.genmove()
    thread.join()
    timer.join()
    assert seen == ["Already mutably borrowed"]


def test_other_threads_run_while_a_dropped_engine_shuts_down(fake):
    # "quit" is never answered, so the drop waits for the shutdown's steps.
    engine = GtpEngine(sys.executable, fake.args({"quit": ["hang"]}), size=9)
    ticks = []
    done = threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(None)
            time.sleep(0.02)

    thread = threading.Thread(target=ticker)
    thread.start()
    time.sleep(0.05)
    before = len(ticks)
    del engine
    during = len(ticks) - before
    done.set()
    thread.join()
    assert during >= 10
