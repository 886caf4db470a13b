// The reward of a game's result, exact in float: 1 for a win, -1 for a loss, 0 for a
// draw and for a game without a result. Indexed by OptionalOutcome.
#pragma once

#include <cstdint>

#include "outcome.h"

namespace quovel::python {

inline constexpr double black_rewards[4] = {1.0, -1.0, 0.0, 0.0};
inline constexpr double white_rewards[4] = {-1.0, 1.0, 0.0, 0.0};

constexpr double black_reward(OptionalOutcome outcome) { return black_rewards[uint8_t(outcome) & 3]; }
constexpr double white_reward(OptionalOutcome outcome) { return white_rewards[uint8_t(outcome) & 3]; }

}  // namespace quovel::python
