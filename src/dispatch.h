// GameInner: one Game of whichever word count its board size needs.
#pragma once

#include "game.h"
#include "word_variants.h"

namespace quovel {

using GameInner = ForEveryNW<Game>;

// The word count of a size, checked against the sixteen variants.
inline unsigned game_word_count(unsigned width, unsigned height) {
    const unsigned nw = (width * height + 63) >> 6;
    QUOVEL_CHECK(nw >= 1 && nw <= MAX_WORDS,
                 "internal error: entered unreachable code: NW out of range: " + std::to_string(nw));
    return nw;
}

inline GameInner make_game_inner_with_options(uint8_t width, uint8_t height, float komi,
                                              uint16_t min_moves_before_pass_possible,
                                              uint16_t max_moves, bool superko) {
    return with_word_count(game_word_count(width, height), [&](auto nw) -> GameInner {
        return Game<decltype(nw)::value>::with_options(width, height, komi, min_moves_before_pass_possible,
                                                       max_moves, superko);
    });
}

inline GameInner make_game_inner(uint8_t width, uint8_t height) {
    return with_word_count(game_word_count(width, height), [&](auto nw) -> GameInner {
        return Game<decltype(nw)::value>::create(width, height);
    });
}

}  // namespace quovel
