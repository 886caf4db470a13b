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
    moves = int(re.search(r"Game over after (\d+) moves", out).group(1))
    assert re.search(rf"Encoded {moves} positions: planes \({moves}, 18, 9, 9\), global features \({moves}, 10\)",
                     out)
    assert re.search(r"Mirror's score: Black \d+\.\d, White \d+\.\d \(komi 7.5\); GNU Go's final_score: [BW]\+\d",
                     out)
    assert re.search(r"Outcome.*: (Black wins|White wins|Draw|Black resigned|White resigned)", out)
