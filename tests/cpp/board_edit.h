// A board edit as Game.set_piece() makes it: the point cleared in both colours, then
// set in one (1 black, -1 white) or left empty.
#pragma once

#include "game.h"

namespace quovel::test_support {

template <unsigned NW>
void edit(Game<NW>& g, unsigned i, int value) {
    g.board.black.clear(i);
    g.board.white.clear(i);
    if (value == 1) g.board.black.set(i);
    if (value == -1) g.board.white.set(i);
}

}  // namespace quovel::test_support
