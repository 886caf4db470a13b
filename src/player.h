// A side: Black = 1, White = -1. Only the value 1 is Black; every other value counts as
// White wherever the code chooses between the two.
#pragma once

#include <cstdint>
#include <string>

namespace quovel {

enum class Player : int8_t { Black = 1, White = -1 };

constexpr bool is_black(Player p) { return int8_t(p) == 1; }
constexpr Player opponent(Player p) { return is_black(p) ? Player::White : Player::Black; }

inline std::string to_string(Player p) { return is_black(p) ? "Black" : "White"; }
inline std::string debug_string(Player p) { return to_string(p); }

}  // namespace quovel
