// The scalar inputs of the network, seen from the side to move: passes among the last
// five moves, the komi, the superko rule, and the parity of area plus doubled komi.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "encode/plane_buffer.h"
#include "game.h"

namespace quovel {

inline constexpr unsigned GLOBAL_INPUT_FEATURES = 10;

inline constexpr unsigned FEATURE_PASS_1 = 0;  // then 1 to 4 for the 2nd to 5th most recent move
inline constexpr unsigned FEATURE_KOMI = 5;
inline constexpr unsigned FEATURE_SUPERKO_OFF = 6;
inline constexpr unsigned FEATURE_SUPERKO_ON = 7;
inline constexpr unsigned FEATURE_ALWAYS_ZERO = 8;
inline constexpr unsigned FEATURE_AREA_KOMI_PARITY = 9;

inline constexpr float KOMI_SCALE = 15.0f;

// Rounded half away from zero, then clamped into 32 bits; NaN gives 0.
inline int32_t round_saturating(float value) {
    const float r = std::round(value);
    if (std::isnan(r)) return 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    if (r < -2147483648.0f) return INT32_MIN;
    return int32_t(r);
}

template <unsigned NW>
std::array<float, GLOBAL_INPUT_FEATURES> encode_global_state_features(const Game<NW>& game) {
    std::array<float, GLOBAL_INPUT_FEATURES> features{};
    const size_t moves = game.history.size();
    for (unsigned k = 0; k < RECENT_MOVES && k < moves; ++k)
        if (game.history[moves - 1 - k].move.is_pass()) features[FEATURE_PASS_1 + k] = 1.0f;

    // Negation flips only the sign bit: komi 0 seen by Black is -0.0.
    const float komi = is_black(game.turn) ? -game.komi : game.komi;
    features[FEATURE_KOMI] = komi / KOMI_SCALE;
    features[game.superko ? FEATURE_SUPERKO_ON : FEATURE_SUPERKO_OFF] = 1.0f;
    // The sum wraps in 32 bits, which keeps its lowest bit.
    const uint32_t area = uint32_t(game.board.width) * game.board.height;
    if (((area + uint32_t(round_saturating(komi + komi))) & 1) != 0) features[FEATURE_AREA_KOMI_PARITY] = 1.0f;
    return features;
}

}  // namespace quovel
