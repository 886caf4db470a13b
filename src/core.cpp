// Compiles every board-level type once per word count.
#include "game.h"

namespace quovel {
#define QUOVEL_INSTANTIATE(NW)         \
    template struct Bitboard<NW>;      \
    template struct BoardGeometry<NW>; \
    template struct Board<NW>;         \
    template struct Game<NW>;
QUOVEL_FOR_EACH_WORD_COUNT(QUOVEL_INSTANTIATE)
}  // namespace quovel
