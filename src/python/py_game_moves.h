// The methods of the Python class Game that play and list moves, turn action indices
// into moves and read rewards. py_game.cpp places them in the class's method table.
#pragma once

#include <cstdint>
#include <optional>

#include "py_game.h"
#include "py_move.h"
#include "refs.h"

namespace quovel::python::game_moves {

bool make_move(PyGame& self, const PyMove& move);
bool unmake_move(PyGame& self);
bool is_legal_move(const PyGame& self, const PyMove& move);
Ref legal_moves(const PyGame& self);
Ref legal_action_indices(const PyGame& self);
bool apply_action(PyGame& self, uint64_t action);
std::optional<PyMove> decode_action(const PyGame& self, uint64_t action);
double reward_absolute(const PyGame& self);
double reward_from_perspective(const PyGame& self, int8_t perspective);

}  // namespace quovel::python::game_moves
