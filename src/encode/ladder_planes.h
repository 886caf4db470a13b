// Planes 12 to 15: stones that can be captured in a ladder, now and one and two moves
// earlier, and the moves that start such a capture. Not read yet: the planes stay 0.0.
#pragma once

#include "encode/plane_buffer.h"
#include "game.h"

namespace quovel {

template <unsigned NW>
void write_ladder_planes(Game<NW>&, PlaneBuffer&) {}

}  // namespace quovel
