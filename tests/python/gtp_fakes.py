"""Scripted engines (fake_gtp.py) for the GtpEngine tests, what a test leaves behind, and
whether other threads ran meanwhile."""
import json
import os
import signal
import sys
import threading
import time

import pytest

from quovel_go import GtpEngine, Move

FAKE_ENGINE = os.path.join(os.path.dirname(__file__), "fake_gtp.py")

EVERY_METHOD_BUT_QUIT = {
    "play": lambda e: e.play(Move.place(0, 0)),
    "play_as": lambda e: e.play_as(1, Move.place(0, 0)),
    "genmove": lambda e: e.genmove(),
    "genmove_as": lambda e: e.genmove_as(-1),
    "undo": lambda e: e.undo(),
    "clear_board": lambda e: e.clear_board(),
    "set_komi": lambda e: e.set_komi(1.0),
    "turn": lambda e: e.turn(),
    "is_over": lambda e: e.is_over(),
    "legal_moves": lambda e: e.legal_moves(),
    "score": lambda e: e.score(),
    "size": lambda e: e.size(),
    "engine_name": lambda e: e.engine_name(),
    "engine_version": lambda e: e.engine_version(),
    "send_command": lambda e: e.send_command("name", []),
}


class Fake:
    """Starts scripted engines that log what they receive to a file."""

    def __init__(self, tmp_path):
        self.log_path = tmp_path / "requests.log"
        self.engines = []

    def args(self, script=None):
        return [FAKE_ENGINE, str(self.log_path), json.dumps(script or {})]

    def start(self, script=None, **options):
        options.setdefault("size", 9)
        engine = GtpEngine(sys.executable, self.args(script), **options)
        self.engines.append(engine)
        return engine

    def log(self):
        return self.log_path.read_text().splitlines() if self.log_path.exists() else []

    def sent_after_start(self):
        return self.log()[3:]


@pytest.fixture
def fake(tmp_path):
    made = Fake(tmp_path)
    yield made
    for engine in made.engines:
        engine.quit()


def interrupt_soon(delay=0.3):
    main = threading.main_thread().ident
    timer = threading.Timer(delay, lambda: signal.pthread_kill(main, signal.SIGINT))
    timer.start()
    return timer


def child_processes():
    """The processes whose parent is this one, zombies included."""
    found = set()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            found.add(int(name))
    return found


def process_resources():
    """This process's children, threads and open descriptors."""
    return child_processes(), len(os.listdir("/proc/self/task")), len(os.listdir("/proc/self/fd"))


def ticking():
    """A thread that notes the time every 20 ms until the returned function stops it
    and answers the longest gap between two notes."""
    stamps = [time.monotonic()]
    done = threading.Event()

    def tick():
        while not done.is_set():
            time.sleep(0.02)
            stamps.append(time.monotonic())

    thread = threading.Thread(target=tick)
    thread.start()

    def stop():
        done.set()
        thread.join()
        return max(b - a for a, b in zip(stamps, stamps[1:]))

    return stop
