"""Plays one game of random legal moves on 9x9 and shows how it ended."""
import random
import sys

import quovel_go


def main():
    rng = random.Random(2024)
    game = quovel_go.Game(9, 9)
    print(f"quovel_go on Python {sys.version.split()[0]}: {repr(game)}")
    while not game.is_over():
        action = rng.choice(game.legal_action_indices())
        game.apply_action(action)
    black, white = game.score()
    outcome = game.outcome()
    print(f"Game over after {game.move_count()} moves:")
    print(game.board())
    print(f"Score: Black {black}, White {white} (komi {game.komi()})")
    print(f"Outcome: {outcome}; reward for Black {game.reward_from_perspective(quovel_go.BLACK):+.0f}")
    print(f"State hash: {game.state_hash():#018x}")


if __name__ == "__main__":
    main()
