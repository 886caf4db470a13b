"""A GtpEngine's process across fork and Ctrl-C: a forked child never touches the
parent's engine, and an interrupted quit or start-up ends the engine at once."""
import os
import subprocess
import sys
import time

import pytest

from gtp_fakes import (EVERY_METHOD_BUT_QUIT, Fake, fake, interrupt_soon,  # noqa: F401 (a fixture)
                       process_resources, ticking)
from quovel_go import GtpEngine


def wait_for_child(pid, limit=5.0):
    """The child's exit code and how long it took to end; a hung child is killed."""
    started = time.monotonic()
    while time.monotonic() - started < limit:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status), time.monotonic() - started
        time.sleep(0.005)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    pytest.fail("the forked child hung")


def check_parent_engine(fake, engine):
    """The parent's engine still answers and still captures standard error."""
    assert engine.turn() == 1
    assert engine.send_command("name", []) == ""
    assert engine.send_command("crash", []) == ""  # writes to standard error
    with pytest.raises(RuntimeError) as caught:
        engine.send_command("crash", [])
    assert str(caught.value).endswith("status exit status: 3, stderr:\nlate words")
    assert fake.sent_after_start() == ["name", "crash", "crash"]


@pytest.mark.filterwarnings("ignore:This process .* is multi-threaded:DeprecationWarning")
@pytest.mark.parametrize("drop", ["quit", "del"])
def test_forked_child_leaves_the_engine_to_its_parent(fake, drop):
    engine = fake.start({"crash": ["stderr late words", "exit 3"]})
    pid = os.fork()
    if pid == 0:
        code = 99
        try:
            failures = 0
            for call in EVERY_METHOD_BUT_QUIT.values():
                try:
                    call(engine)
                    failures += 1
                except RuntimeError as error:
                    failures += "engine belongs to the process that started it (pid " not in str(error)
            if drop == "quit":
                engine.quit()
                engine.quit()
            else:
                fake.engines.clear()
                del engine
            code = failures
        finally:
            os._exit(code)
    code, took = wait_for_child(pid)
    assert code == 0
    assert took < 1.0
    check_parent_engine(fake, engine)


def test_child_ending_with_sys_exit_leaves_the_engine_to_its_parent(tmp_path):
    fakes = Fake(tmp_path)
    script = f"""
import os, sys, time, warnings
warnings.simplefilter("ignore", DeprecationWarning)
from quovel_go import GtpEngine
engine = GtpEngine(sys.executable, {fakes.args({"crash": ["stderr late words", "exit 3"]})!r}, size=9)
pid = os.fork()
if pid == 0:
    sys.exit(0)
started = time.monotonic()
while time.monotonic() - started < 5 and not os.waitpid(pid, os.WNOHANG)[0]:
    time.sleep(0.005)
print(round(time.monotonic() - started, 3))
assert engine.send_command("crash", []) == ""
try:
    engine.send_command("crash", [])
except RuntimeError as error:
    print(str(error).rsplit(", ", 1)[1])
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    took, report = done.stdout.split("\n", 1)
    assert float(took) < 1.0
    assert report == "stderr:\nlate words\n"


STUBBORN = {"stubborn": True}  # ignores SIGTERM and the end of its input


@pytest.mark.parametrize("delay", [
    0.5,  # waiting for the answer to quit
    1.5,  # waiting for the end after closing the engine's input
    2.5,  # waiting for the end after SIGTERM
])
def test_ctrl_c_during_quit_kills_the_engine_at_once(fake, delay):
    before = process_resources()
    engine = fake.start(STUBBORN | {"quit": ["hang"]})
    stop_ticking = ticking()
    timer = interrupt_soon(delay)
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        engine.quit()
    took = time.monotonic() - started
    timer.join()
    assert stop_ticking() < 0.3  # other threads ran throughout
    assert took < delay + 0.4
    assert process_resources() == before  # no process, zombie, thread or descriptor left
    assert engine.quit() is None
    with pytest.raises(RuntimeError, match="^GTP engine has been shut down$"):
        engine.turn()


@pytest.mark.parametrize("hanging", ["boardsize", "komi"])
def test_ctrl_c_during_start_up_kills_the_engine_at_once(fake, hanging):
    before = process_resources()
    stop_ticking = ticking()
    timer = interrupt_soon(0.5)
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        fake.start(STUBBORN | {hanging: ["hang"]})
    took = time.monotonic() - started
    timer.join()
    assert stop_ticking() < 0.3
    assert took < 0.9
    assert process_resources() == before
    assert fake.engines == []


def test_dropped_engine_still_shuts_down_politely(fake):
    # A drop cannot raise: the signal waits until the bounded shutdown is over.
    engine = GtpEngine(sys.executable, fake.args({"quit": ["hang"]}), size=9)
    before_drop = time.monotonic()
    timer = interrupt_soon(0.2)
    with pytest.raises(KeyboardInterrupt):
        del engine
        while True:  # the pending signal is raised here, after the drop
            time.sleep(0.01)
    timer.join()
    assert 0.9 < time.monotonic() - before_drop < 4
