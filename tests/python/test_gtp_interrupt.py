"""Ctrl-C breaks a command off promptly whatever the engine does: answers nothing,
reads nothing of a long request, or writes without end before its answer. Each case
runs in a process of its own that sends itself SIGINT, as a terminal would."""
import json
import os
import subprocess
import sys

import pytest

from gtp_fakes import Fake

TESTS = os.path.dirname(__file__)

# Runs one command with another thread ticking, sends SIGINT to the whole process
# 0.5 s in, then quits and prints what it saw.
SCRIPT = """
import json, os, signal, sys, threading, time
sys.path.insert(0, {tests!r})
from gtp_fakes import child_processes, ticking
from quovel_go import GtpEngine

engine = GtpEngine(sys.executable, {args!r}, size=9)
stop_ticking = ticking()
sent = []

def interrupt():
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)

timer = threading.Timer(0.5, interrupt)
timer.start()
try:
    engine.send_command("x", [{argument}])
    outcome, caught = "answered", time.monotonic()
except KeyboardInterrupt:
    outcome, caught = "interrupted", time.monotonic()
timer.join()
quitting = time.monotonic()
engine.quit()
quit_took = time.monotonic() - quitting
print(json.dumps({{
    "outcome": outcome,
    "noticed_after": caught - sent[0],
    "longest_tick_gap": stop_ticking(),
    "quit_took": quit_took,
    "children_left": sorted(child_processes()),
}}))
"""


@pytest.mark.parametrize("script, argument", [
    pytest.param({"x": ["hang"]}, '"a"', id="never answers"),
    pytest.param({"komi": ["pause 20"]}, '"a" * 2**20', id="reads nothing of a long request"),
    pytest.param({"x": ["babble 20"]}, '"a"', id="writes blank lines before its answer"),
])
def test_ctrl_c_breaks_a_command_off_whatever_the_engine_does(tmp_path, script, argument):
    program = SCRIPT.format(tests=TESTS, args=Fake(tmp_path).args(script), argument=argument)
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    seen = json.loads(done.stdout)
    assert seen["outcome"] == "interrupted"
    assert seen["noticed_after"] < 0.7  # the goal is 0.2 s; a loaded machine gets room
    assert seen["longest_tick_gap"] < 0.4  # other threads ran throughout
    assert seen["quit_took"] < 5.5  # the bounded shutdown
    assert seen["children_left"] == []
