// The methods of the Python class Game that encode a game as network input.
// py_game.cpp places them in the class's method table.
#pragma once

#include <cstddef>

#include "py_game.h"
#include "refs.h"

namespace quovel::python::game_encode {

Ref encode_spatial_planes(PyGame& self);
Ref encode_global_state_features(PyGame& self);
std::size_t spatial_input_plane_count(const PyGame& self);
std::size_t global_input_feature_count(const PyGame& self);

}  // namespace quovel::python::game_encode
