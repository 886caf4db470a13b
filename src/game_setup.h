// Games built from a set-up position instead of from moves, and the copy of a game's
// position under another superko setting.
//
// A set-up is checked whole before it is accepted: every point is placed first (off the
// board, or already holding a stone, is a fault at that point), then each colour's groups
// must have a liberty, Black's before White's. No capture is resolved.
#pragma once

#include <variant>
#include <vector>

#include "game.h"

namespace quovel {

template <unsigned NW>
std::variant<Game<NW>, SetupError> Game<NW>::from_setup(uint8_t width, uint8_t height, float komi,
                                                        uint16_t min_moves_before_pass_possible,
                                                        uint16_t max_moves, bool superko,
                                                        const std::vector<Position>& black_points,
                                                        const std::vector<Position>& white_points, Player turn) {
    Game g = with_options(width, height, komi, min_moves_before_pass_possible, max_moves, false);
    const auto place = [&](const std::vector<Position>& points, Bitboard<NW>& stones) -> std::optional<SetupError> {
        for (const Position p : points) {
            if (p.col >= g.board.width || p.row >= g.board.height)
                return SetupError{SetupErrorKind::PositionOutOfBounds, p};
            const unsigned i = p.index(g.board.width);
            if (g.board.black.get(i) || g.board.white.get(i)) return SetupError{SetupErrorKind::PositionRepeated, p};
            stones.set(i);
        }
        return std::nullopt;
    };
    if (auto error = place(black_points, g.board.black)) return *error;
    if (auto error = place(white_points, g.board.white)) return *error;

    // One fill from every stone next to an empty point reaches exactly the groups that
    // have a liberty; the lowest stone left over is the lowest point of the lowest group
    // without one.
    const auto empty = g.empty_points();
    for (const Bitboard<NW>* stones : {&g.board.black, &g.board.white}) {
        const auto breathing = flood_fill(g.geometry.neighbors(empty) & *stones, *stones, g.geometry);
        if (const auto lowest = and_not(*stones, breathing).lowest_index())
            return SetupError{SetupErrorKind::StoneGroupWithoutLiberties, Position::from_index(*lowest, width)};
    }

    g.turn = turn;
    g.superko = superko;
    if (superko) {
        g.position_history.emplace();
        g.position_history->add(compute_position_hash(g.board, turn));
    }
    return g;
}

// The position of `game` (its stones and its side to move, no history) as a new game with
// the given superko setting and the game's other options. The stones come from a valid
// board, so only a group without liberties, which only an edit can leave, is refused;
// that is an internal error.
template <unsigned NW>
Game<NW> clone_with_superko(const Game<NW>& game, bool superko) {
    auto result = Game<NW>::from_setup(game.board.width, game.board.height, game.komi,
                                       game.min_moves_before_pass_possible, game.max_moves, superko,
                                       stone_positions(game.board.black, game.board.width),
                                       stone_positions(game.board.white, game.board.width), game.turn);
    if (const auto* error = std::get_if<SetupError>(&result))
        fail_check("clone_with_superko: setup position must be valid: " + debug_string(*error));
    return std::get<Game<NW>>(std::move(result));
}

}  // namespace quovel
