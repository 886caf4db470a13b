// The content hashes of games and moves: SipHash-1-3 under the all-zero key over a
// canonical little-endian stream, so every value is the same in every process.
//
// A value with alternatives writes its alternative's number as 8 bytes, then its
// fields; an optional value writes 0, or 1 and the value; a list its length as 8 bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game.h"
#include "move.h"
#include "outcome.h"
#include "position.h"
#include "position_hash.h"
#include "siphash.h"

namespace quovel::python {

// The state hash reads this many of the latest moves; older ones only through the move
// count and the position hashes.
inline constexpr size_t RECENT_HISTORY_IN_STATE_HASH = 5;

namespace hash_stream {

inline void write_position(ZeroKeyHasher& h, Position p) {
    h.write_u8(p.col);
    h.write_u8(p.row);
}

inline void write_optional_position(ZeroKeyHasher& h, const std::optional<Position>& p) {
    h.write_u64(p.has_value());
    if (p) write_position(h, *p);
}

// A pass's stored point is never written.
inline void write_move(ZeroKeyHasher& h, const Move& move) {
    h.write_u64(uint64_t(move.kind));
    if (!move.is_pass()) write_position(h, move.position);
}

inline void write_optional_outcome(ZeroKeyHasher& h, OptionalOutcome outcome) {
    h.write_u64(has_outcome(outcome));
    if (has_outcome(outcome)) h.write_u64(uint64_t(outcome_of(outcome)));
}

template <unsigned NW>
void write_record(ZeroKeyHasher& h, const UndoRecord<NW>& record) {
    write_move(h, record.move);
    write_bitboard(h, record.captured);
    write_optional_position(h, record.prev_ko_point);
}

// Board, side to move and move count: the head of both game streams.
template <unsigned NW>
void write_head(ZeroKeyHasher& h, const Game<NW>& game) {
    write_board(h, game.board);
    h.write_u8(player_byte(game.turn));
    h.write_u64(game.history.size());
}

template <unsigned NW>
void write_recent_moves(ZeroKeyHasher& h, const Game<NW>& game) {
    const size_t count = std::min(RECENT_HISTORY_IN_STATE_HASH, game.history.size());
    h.write_u64(count);
    for (size_t i = game.history.size() - count; i < game.history.size(); ++i) write_record(h, game.history[i]);
}

// End state, rules and the positions reached; the sort makes the stream independent of
// the set's layout.
template <unsigned NW>
void write_tail(ZeroKeyHasher& h, const Game<NW>& game) {
    h.write_u8(game.is_over);
    write_optional_outcome(h, game.outcome);
    h.write_u8(game.consecutive_passes);
    write_optional_position(h, game.ko_point);
    h.write_u32(std::bit_cast<uint32_t>(game.komi));
    h.write_u16(game.min_moves_before_pass_possible);
    h.write_u16(game.max_moves);
    h.write_u8(game.superko);
    if (!game.position_history) {
        h.write_u64(0);
        return;
    }
    const std::vector<uint64_t> hashes = game.position_history->sorted_hashes();
    h.write_u64(hashes.size());
    for (uint64_t value : hashes) h.write_u64(value);
}

}  // namespace hash_stream

template <unsigned NW>
uint64_t state_hash(const Game<NW>& game) {
    ZeroKeyHasher h;
    hash_stream::write_head(h, game);
    hash_stream::write_recent_moves(h, game);
    hash_stream::write_tail(h, game);
    return h.finish();
}

// The state hash without the recent moves: games reached by different move orders
// with the same move count, rules and positions agree.
template <unsigned NW>
uint64_t transposition_hash(const Game<NW>& game) {
    ZeroKeyHasher h;
    hash_stream::write_head(h, game);
    hash_stream::write_tail(h, game);
    return h.finish();
}

// Python's hash() of a game: board, side to move and ko point only.
template <unsigned NW>
uint64_t game_hash(const Game<NW>& game) {
    ZeroKeyHasher h;
    write_board(h, game.board);
    h.write_u8(player_byte(game.turn));
    hash_stream::write_optional_position(h, game.ko_point);
    return h.finish();
}

inline uint64_t move_hash(const Move& move) {
    ZeroKeyHasher h;
    hash_stream::write_move(h, move);
    return h.finish();
}

}  // namespace quovel::python
