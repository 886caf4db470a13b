"""Scripted engines (fake_gtp.py) for the GtpEngine tests, and what a test leaves behind."""
import json
import os
import signal
import sys
import threading

import pytest

from quovel_go import GtpEngine

FAKE_ENGINE = os.path.join(os.path.dirname(__file__), "fake_gtp.py")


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
