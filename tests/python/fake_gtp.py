"""A scripted GTP engine for the tests.

    python fake_gtp.py LOG SCRIPT

Every request line is appended to the file LOG without its id ("genmove black"), one
per line, before it is answered. SCRIPT is a JSON object mapping a command name to the
replies it gets in turn:
    "=text" / "?text"   a success or failure answer carrying the request's id
    "hang"              never answer (the engine keeps running)
    "exit N"            end at once with exit code N
A command with no reply left gets an empty success answer; "quit" answers and ends.
"""
import json
import sys
import time


def main():
    log_path, script = sys.argv[1], json.loads(sys.argv[2])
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
            if reply.startswith("exit "):
                sys.exit(int(reply.split()[1]))
            sys.stdout.write(f"{reply[0]}{request_id} {reply[1:]}\n\n")
            sys.stdout.flush()
            if name == "quit":
                return


if __name__ == "__main__":
    main()
