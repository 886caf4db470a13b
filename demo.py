"""Plays one 9x9 game between GNU Go (White) and a simple policy of this module (Black)
through GtpEngine, encodes every position for a network, and shows how it ended."""
import random
import shutil
import sys
import time

import numpy

from quovel_go import BLACK, Game, GtpEngine, Move

SIZE = 9
KOMI = 7.5
OWN_PASS_ALIVE_PLANE = 16
GNUGO_ARGS = ["--mode", "gtp", "--level", "1", "--seed", "1"]


def gnugo_program():
    # Debian installs GNU Go outside the usual search path.
    return shutil.which("gnugo") or "/usr/games/gnugo"


def is_own_eye(game, col, row, player):
    """An empty point whose neighbours on the board are all the player's stones."""
    neighbours = [(col - 1, row), (col + 1, row), (col, row - 1), (col, row + 1)]
    return all(game.get_piece(c, r) == player for c, r in neighbours if 0 <= c < SIZE and 0 <= r < SIZE)


def choose_move(game, planes, rng):
    """A random legal placement that neither fills the mover's own pass-alive area nor
    one of its one-point eyes; a pass when there is none."""
    area = SIZE * SIZE
    own_pass_alive = planes[OWN_PASS_ALIVE_PLANE * area:(OWN_PASS_ALIVE_PLANE + 1) * area]
    player = game.turn()
    candidates = [m for m in game.legal_moves()
                  if not m.is_pass()
                  and not own_pass_alive[m.row() * SIZE + m.col()]
                  and not is_own_eye(game, m.col(), m.row(), player)]
    return rng.choice(candidates) if candidates else Move.pass_move()


def play(engine, rng):
    """Plays until both sides pass or one resigns. Returns the local game, the encoded
    positions and the player who resigned, if any."""
    # The same rules as the engine's mirror: passes always allowed, superko on.
    game = Game.with_options(SIZE, SIZE, KOMI, 0, 65535, True)
    states, global_inputs = [], []
    while not game.is_over():
        planes, plane_count, height, width = game.encode_spatial_planes()
        states.append(numpy.array(planes, dtype=numpy.float32).reshape(plane_count, height, width))
        global_inputs.append(game.encode_global_state_features())
        if game.turn() == BLACK:
            move = choose_move(game, planes, rng)
            engine.play(move)
        else:
            move = engine.genmove()
            if move is None:
                return game, states, global_inputs, game.turn()
        assert game.make_move(move), move
        assert engine.turn() == game.turn() and engine.score() == game.score()
    return game, states, global_inputs, None


def main():
    started = time.perf_counter()
    rng = random.Random(2024)
    engine = GtpEngine(gnugo_program(), GNUGO_ARGS, size=SIZE, komi=KOMI)
    try:
        print(f"quovel_go on Python {sys.version.split()[0]}: Black is the module's policy, "
              f"White is {engine.engine_name()} {engine.engine_version()} over GTP")
        game, states, global_inputs, resigned = play(engine, rng)
        gnugo_score = engine.send_command("final_score", [])
    finally:
        engine.quit()
    states = numpy.stack(states)
    global_inputs = numpy.array(global_inputs, dtype=numpy.float32)
    black, white = game.score()
    loser = {BLACK: "Black", -BLACK: "White"}.get(resigned)
    ending = f"{loser} resigned" if loser else "both sides passed"
    print(f"Game over after {game.move_count()} moves: {ending}.")
    print(game.board())
    print(f"Encoded {len(states)} positions: planes {states.shape}, global features {global_inputs.shape}")
    # The two scores count different things: a newcomer should not read them as one.
    print(f"Area on the board as it stands, no stones taken off as dead (komi {KOMI}): "
          f"Black {black}, White {white}")
    print(f"GNU Go's own final_score, the stones it judges dead taken off: {gnugo_score}")
    if loser:
        print(f"Outcome: {loser} resigned")
    else:
        print(f"Outcome by the area on the board as it stands: {game.outcome()}")
    print(f"Played in {time.perf_counter() - started:.1f} s")


if __name__ == "__main__":
    main()
