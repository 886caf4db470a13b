// Instantiates the board types for every word count, so each variant is compiled once.
#include "board.h"

namespace quovel {
#define QUOVEL_INSTANTIATE(NW)              \
    template struct Bitboard<NW>;           \
    template struct BoardGeometry<NW>;      \
    template struct Board<NW>;
QUOVEL_INSTANTIATE(1)
QUOVEL_INSTANTIATE(2)
QUOVEL_INSTANTIATE(3)
QUOVEL_INSTANTIATE(4)
QUOVEL_INSTANTIATE(5)
QUOVEL_INSTANTIATE(6)
QUOVEL_INSTANTIATE(7)
QUOVEL_INSTANTIATE(8)
QUOVEL_INSTANTIATE(9)
QUOVEL_INSTANTIATE(10)
QUOVEL_INSTANTIATE(11)
QUOVEL_INSTANTIATE(12)
QUOVEL_INSTANTIATE(13)
QUOVEL_INSTANTIATE(14)
QUOVEL_INSTANTIATE(15)
QUOVEL_INSTANTIATE(16)
}  // namespace quovel
