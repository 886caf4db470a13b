// The text forms of colours and moves in GTP commands and answers.
#pragma once

#include <string>
#include <string_view>

#include "gtp_error.h"
#include "move.h"
#include "player.h"

namespace quovel {

// "black" for Black, "white" for any other value.
std::string_view color_name(Player player);

// "pass", or a column letter (A to Z without I) and the row number counted from 1:
// Place(3, 15) is "D16". A column past the alphabet gives a character past Z.
std::string format_vertex(Move move);

// The placement a trimmed vertex text names, case-blind in its letter; the row may
// carry a '+' and leading zeros. Off-board points are left for the game to refuse.
GtpResult<Move> parse_vertex(std::string_view text);

}  // namespace quovel
