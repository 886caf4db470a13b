"""A scripted GTP engine for the tests.

    python fake_gtp.py LOG SCRIPT

Every request line is appended to the file LOG without its id ("genmove black"), one
per line, before it is answered. SCRIPT is a JSON object mapping a command name to the
replies it gets in turn:
    "=text" / "?text"   a success or failure answer carrying the request's id
    "hang"              never answer (the engine keeps running)
    "pause N"           answer with an empty success, then read nothing for N seconds
    "babble N"          write blank lines for N seconds, then answer with an empty success
    "exit N"            end at once with exit code N
    "stderr TEXT"       write TEXT to standard error, then answer with an empty success
    "fds"               answer with the descriptors the engine was started with
A command with no reply left gets an empty success answer; "quit" answers and ends.
The key "stubborn" set to true makes the engine ignore SIGTERM and stay after the end
of its input.
"""
import json
import os
import signal
import sys
import time


def open_descriptors():
    # The listing's own descriptor is closed again when it is read.
    return sorted(int(name) for name in os.listdir("/proc/self/fd") if os.path.exists(f"/proc/self/fd/{name}"))


def main():
    started_with = open_descriptors()
    log_path, script = sys.argv[1], json.loads(sys.argv[2])
    stubborn = script.pop("stubborn", False)
    if stubborn:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    sys.stdin.reconfigure(encoding="utf-8")
    sys.stdout.reconfigure(encoding="utf-8")
    with open(log_path, "a", encoding="utf-8") as log:
        for line in sys.stdin:
            request_id, _, command = line.strip().partition(" ")
            log.write(command + "\n")
            log.flush()
            name = command.split(" ")[0]
            replies = script.get(name) or []
            reply = replies.pop(0) if replies else "="
            if reply == "hang":
                while True:
                    time.sleep(60)
            pause = 0.0
            if reply.startswith("pause "):
                pause, reply = float(reply.split()[1]), "="
            if reply.startswith("babble "):
                babble_until = time.monotonic() + float(reply.split()[1])
                while time.monotonic() < babble_until:
                    sys.stdout.write("\n" * 4096)
                    sys.stdout.flush()
                reply = "="
            if reply.startswith("exit "):
                sys.exit(int(reply.split()[1]))
            if reply.startswith("stderr "):
                sys.stderr.write(reply[len("stderr "):] + "\n")
                sys.stderr.flush()
                reply = "="
            if reply == "fds":
                reply = "=" + " ".join(map(str, started_with))
            sys.stdout.write(f"{reply[0]}{request_id} {reply[1:]}\n\n")
            sys.stdout.flush()
            time.sleep(pause)
            if name == "quit":
                return
    while stubborn:
        time.sleep(60)


if __name__ == "__main__":
    main()
