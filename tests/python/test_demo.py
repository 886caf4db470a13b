"""The demo plays a whole game against GNU Go and reports it."""
import os
import re
import subprocess
import sys

DEMO = os.path.join(os.path.dirname(__file__), "..", "..", "demo.py")


def test_demo_plays_a_game_against_gnugo():
    done = subprocess.run([sys.executable, DEMO], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    out = done.stdout
    moves, ending = re.search(r"Game over after (\d+) moves: (both sides passed|Black resigned|White resigned)\.",
                              out).groups()
    moves = int(moves)
    assert re.search(rf"Encoded {moves} positions: planes \({moves}, 18, 9, 9\), global features \({moves}, 10\)",
                     out)
    assert re.search(r"Area on the board as it stands, no stones taken off as dead \(komi 7.5\): "
                     r"Black \d+\.\d, White \d+\.\d\n", out)
    assert re.search(r"GNU Go's own final_score, the stones it judges dead taken off: [BW]\+\d", out)
    if ending == "both sides passed":
        assert re.search(r"Outcome by the area on the board as it stands: (Black wins|White wins|Draw)\n", out)
    else:
        assert f"Outcome: {ending}\n" in out
