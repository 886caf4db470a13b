// The state of one game on a board of NW words, with its construction.
//
// Invariants: history.size() is the move count; board and geometry share width and
// height; position_history is present exactly when superko is on and counts one
// occurrence per position reached (the start included), so a take-back removes exactly
// what its move added; outcome is set exactly when is_over; consecutive_passes is 0, 1
// or 2, and 2 only in a finished game.
//
// Rule violations are results: make_move, unmake_move and is_legal_move answer false and
// leave the game unchanged. Legality, moves and take-backs allocate nothing beyond the
// growth of the history and of the position history.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "bitboard.h"
#include "board.h"
#include "move.h"
#include "outcome.h"
#include "player.h"
#include "position.h"
#include "position_hash.h"
#include "position_history.h"
#include "score.h"
#include "setup_error.h"
#include "superko.h"

namespace quovel {

inline constexpr float DEFAULT_KOMI = 7.5f;

template <unsigned NW>
struct UndoRecord {
    Move move;
    Bitboard<NW> captured;  // opponent stones the move removed
    std::optional<Position> prev_ko_point;
    friend bool operator==(const UndoRecord&, const UndoRecord&) = default;
};

template <unsigned NW>
struct Game {
    std::vector<UndoRecord<NW>> history;
    Board<NW> board;
    BoardGeometry<NW> geometry;
    std::optional<PositionHistory> position_history;
    float komi = DEFAULT_KOMI;
    uint16_t min_moves_before_pass_possible = 0;
    uint16_t max_moves = 0;
    bool is_over = false;
    std::optional<Position> ko_point;
    bool superko = false;
    Player turn = Player::Black;
    OptionalOutcome outcome = OptionalOutcome::None;
    uint8_t consecutive_passes = 0;

    static Game with_options(uint8_t width, uint8_t height, float komi,
                             uint16_t min_moves_before_pass_possible, uint16_t max_moves,
                             bool superko);
    // The default game of a size: komi 7.5, passes after area / 2 moves, at most
    // 3 * area moves, superko on.
    static Game create(uint8_t width, uint8_t height);
    // A game that starts from the given stones with `turn` to move, or the first fault
    // of the set-up (see game_setup.h).
    static std::variant<Game, SetupError> from_setup(uint8_t width, uint8_t height, float komi,
                                                     uint16_t min_moves_before_pass_possible, uint16_t max_moves,
                                                     bool superko, const std::vector<Position>& black_points,
                                                     const std::vector<Position>& white_points, Player turn);
    Game clone() const { return *this; }

    size_t move_count() const { return history.size(); }
    Bitboard<NW> empty_points() const { return and_not(geometry.board_mask, board.black | board.white); }

    bool adj_opp_has_captures(Bitboard<NW> candidates, const Bitboard<NW>& opponent_stones,
                              const Bitboard<NW>& empty) const;
    // Calls visit(seed, group) for each group of `stones` holding a candidate that has no
    // liberty among `empty`, lowest candidate first, until visit answers false.
    template <typename Visit>
    void for_each_group_without_liberty(Bitboard<NW> candidates, const Bitboard<NW>& stones,
                                        const Bitboard<NW>& empty, Visit&& visit) const;
    bool check_superko(unsigned point, Player player) const {
        return would_repeat_position(board, geometry, point, player,
                                     position_history ? &*position_history : nullptr);
    }
    bool is_illegal_placement(unsigned point, Player player) const;
    bool is_legal_move(const Move& move) const;

    // The points where the side to move may place, ko point and superko included.
    Bitboard<NW> legal_placements() const;
    // Calls visit(index) for every legal placement in ascending index and answers
    // whether a pass is legal too.
    template <typename Visit>
    bool for_each_legal_move(Visit&& visit) const;
    std::vector<Move> legal_moves() const;

    ScorePair score() const { return score_board(board, geometry, komi); }
    bool make_move(const Move& move);
    bool unmake_move();

    friend bool operator==(const Game&, const Game&) = default;

private:
    bool pass_rule_allows(bool has_legal_placement) const {
        return !has_legal_placement || history.size() >= min_moves_before_pass_possible;
    }
    void end_game();
    // Whether the own group through `stone` (already in `own`) has a point of `empty` next
    // to it; an adjacent own stone with an empty neighbour answers without growing the group.
    bool group_has_liberty(const Bitboard<NW>& stone, const Bitboard<NW>& own, const Bitboard<NW>& empty) const {
        const auto own_neighbors = geometry.neighbors(stone) & own;
        if (own_neighbors.empty()) return false;
        if (geometry.neighbors(own_neighbors).intersects(empty)) return true;
        return geometry.neighbors(flood_fill(stone, own, geometry)).intersects(empty);
    }
};

template <unsigned NW>
Game<NW> Game<NW>::with_options(uint8_t width, uint8_t height, float komi,
                                uint16_t min_moves_before_pass_possible, uint16_t max_moves,
                                bool superko) {
    Game g;
    g.board = Board<NW>::create(width, height);
    if (superko) {
        g.position_history.emplace();
        g.position_history->add(compute_position_hash(g.board, Player::Black));
    }
    g.geometry = BoardGeometry<NW>::create(width, height);
    g.komi = komi;
    g.min_moves_before_pass_possible = min_moves_before_pass_possible;
    g.max_moves = max_moves;
    g.superko = superko;
    return g;
}

template <unsigned NW>
Game<NW> Game<NW>::create(uint8_t width, uint8_t height) {
    check_board_size(NW, width, height);
    const unsigned area = unsigned(width) * height;
    return with_options(width, height, DEFAULT_KOMI, uint16_t(area / 2), uint16_t(3 * area), true);
}

template <unsigned NW>
template <typename Visit>
void Game<NW>::for_each_group_without_liberty(Bitboard<NW> candidates, const Bitboard<NW>& stones,
                                              const Bitboard<NW>& empty, Visit&& visit) const {
    while (auto seed = candidates.lowest_index()) {
        const auto single = Bitboard<NW>::single(*seed);
        if (geometry.neighbors(single).intersects(empty)) {
            candidates.remove(single);  // its group has a liberty
            continue;
        }
        const auto group = flood_fill(single, stones, geometry);
        if (!geometry.neighbors(group).intersects(empty) && !visit(*seed, group)) return;
        candidates.remove(group);
    }
}

// True when some opponent group holding a candidate has no liberty among `empty`.
template <unsigned NW>
bool Game<NW>::adj_opp_has_captures(Bitboard<NW> candidates, const Bitboard<NW>& opponent_stones,
                                    const Bitboard<NW>& empty) const {
    bool found = false;
    for_each_group_without_liberty(candidates, opponent_stones, empty, [&](unsigned, const Bitboard<NW>&) {
        found = true;
        return false;
    });
    return found;
}

template <unsigned NW>
bool Game<NW>::is_illegal_placement(unsigned point, Player player) const {
    // Most points have an empty neighbour and nothing to capture: answer without bitboards.
    bool empty_neighbor = false, opponent_neighbor = false;
    geometry.for_each_neighbor(point, [&](unsigned q) {
        const bool b = board.black.get(q), w = board.white.get(q);
        empty_neighbor |= !b && !w;
        opponent_neighbor |= is_black(player) ? w : b;
    });
    if (empty_neighbor && (!superko || !opponent_neighbor)) return false;

    const auto stone = Bitboard<NW>::single(point);
    const bool black = is_black(player);
    const auto own = (black ? board.black : board.white) | stone;
    const auto& opponent = black ? board.white : board.black;
    const auto empty = and_not(geometry.board_mask, own | opponent);
    const auto stone_neighbors = geometry.neighbors(stone);
    // Only opponent groups touching the placed stone can be captured by it.
    const auto candidates = stone_neighbors & opponent;

    const bool keeps_liberty = stone_neighbors.intersects(empty) || group_has_liberty(stone, own, empty);
    if (keeps_liberty) {
        if (!superko || candidates.empty()) return false;
        if (!adj_opp_has_captures(candidates, opponent, empty)) return false;
        return check_superko(point, player);
    }
    if (!adj_opp_has_captures(candidates, opponent, empty)) return true;  // suicide
    return superko && check_superko(point, player);
}

template <unsigned NW>
bool Game<NW>::is_legal_move(const Move& move) const {
    if (is_over) return false;
    if (move.is_pass()) {
        if (history.size() >= min_moves_before_pass_possible) return true;
        bool any_legal = false;
        auto empty = empty_points();
        if (ko_point) empty.clear(ko_point->index(geometry.width));
        empty.for_each([&](unsigned i) {
            if (!any_legal && !is_illegal_placement(i, turn)) any_legal = true;
        });
        return !any_legal;
    }
    const Position p = move.position;
    if (p.col >= board.width || p.row >= board.height) return false;
    const unsigned point = p.index(board.width);
    if (board.black.get(point) || board.white.get(point)) return false;
    if (ko_point && *ko_point == p) return false;
    return !is_illegal_placement(point, turn);
}

// Same answers as is_illegal_placement point by point, from one scan of the groups: a
// point with an empty neighbour, or next to an own group with another liberty, is never
// suicide; a point captures exactly when it is the only liberty of an opponent group.
template <unsigned NW>
Bitboard<NW> Game<NW>::legal_placements() const {
    if (is_over) return {};
    const auto empty = empty_points();
    auto playable = empty;
    if (ko_point) playable.clear(ko_point->index(geometry.width));
    const bool black = is_black(turn);
    const auto& own = black ? board.black : board.white;
    const auto& opponent = black ? board.white : board.black;

    const auto open = geometry.neighbors(empty) & empty;  // empty points with an empty neighbour
    auto safe = open & playable;
    const auto crowded = and_not(playable, safe);
    // A stone with two empty neighbours puts its whole group beyond capture and suicide;
    // so does, for a crowded point, a stone next to an open point (another liberty).
    const auto rich = geometry.with_two_neighbors_in(empty);
    const auto near_open = geometry.neighbors(open);

    // Only an opponent group with one liberty can be captured, at that liberty. Without
    // superko only the crowded points need to know; with it every capture is checked.
    Bitboard<NW> capture_points, atari_stones;
    auto pending = opponent & geometry.neighbors(superko ? playable : crowded);
    if (!pending.empty()) {
        pending.remove(flood_fill(pending & (superko ? rich : rich | near_open), opponent, geometry));
        while (auto seed = pending.lowest_index()) {
            const auto group = flood_fill(Bitboard<NW>::single(*seed), opponent, geometry);
            const auto liberties = geometry.neighbors(group) & empty;
            if (liberties.count_ones() == 1) {
                capture_points |= liberties;
                atari_stones |= group;
            }
            pending.remove(group);
        }
    }
    // A crowded point is no suicide next to an own group with another liberty.
    if (!crowded.empty()) {
        auto own_pending = own & geometry.neighbors(crowded);
        const auto roomy_groups = flood_fill(own_pending & (rich | near_open), own, geometry);
        safe |= geometry.neighbors(roomy_groups) & crowded;
        own_pending.remove(roomy_groups);
        while (auto seed = own_pending.lowest_index()) {
            const auto group = flood_fill(Bitboard<NW>::single(*seed), own, geometry);
            const auto liberties = geometry.neighbors(group) & empty;
            if (liberties.count_ones() >= 2) safe |= liberties & crowded;
            own_pending.remove(group);
        }
    }
    auto legal = (safe | capture_points) & playable;
    // A capture removes exactly the groups in atari next to the placed stone, which the
    // scan has already found; the repetition test hashes the board that leaves.
    if (superko && position_history) {
        (legal & capture_points).for_each([&](unsigned i) {
            const auto stone = Bitboard<NW>::single(i);
            Board<NW> after = board;
            (black ? after.black : after.white) |= stone;
            (black ? after.white : after.black)
                .remove(flood_fill(geometry.neighbors(stone) & atari_stones, atari_stones, geometry));
            if (position_history->contains(compute_position_hash(after, quovel::opponent(turn)))) legal.clear(i);
        });
    }
    return legal;
}

template <unsigned NW>
template <typename Visit>
bool Game<NW>::for_each_legal_move(Visit&& visit) const {
    if (is_over) return false;
    const auto legal = legal_placements();
    legal.for_each(visit);
    return pass_rule_allows(!legal.empty());
}

template <unsigned NW>
std::vector<Move> Game<NW>::legal_moves() const {
    std::vector<Move> moves;
    if (is_over) return moves;
    const auto legal = legal_placements();
    const bool pass = pass_rule_allows(!legal.empty());
    // One allocation of exactly the size needed; rows are followed as the ascending
    // indices pass them rather than divided out.
    moves.resize(legal.count_ones() + pass, Move::pass());
    Move* out = moves.data();
    unsigned row = 0, row_start = 0;
    legal.for_each([&](unsigned i) {
        while (i >= row_start + geometry.width) {
            row_start += geometry.width;
            ++row;
        }
        *out++ = Move::place(uint8_t(i - row_start), uint8_t(row));
    });
    return moves;
}

template <unsigned NW>
void Game<NW>::end_game() {
    is_over = true;
    outcome = some(decide_outcome(score()));
}

// A placement is judged and played in one pass on a copy of the board: the captures it
// finds are those of the capture test, its suicide test is the placement test's, and
// with superko the hash it checks is the one it then stores.
template <unsigned NW>
bool Game<NW>::make_move(const Move& move) {
    if (move.is_pass()) {
        if (!is_legal_move(move)) return false;
        history.push_back(UndoRecord<NW>{move, {}, ko_point});
        ko_point.reset();
        if (++consecutive_passes >= 2) end_game();
        turn = opponent(turn);
        if (position_history) position_history->add(compute_position_hash(board, turn));
    } else {
        if (is_over) return false;
        const Position p = move.position;
        if (p.col >= board.width || p.row >= board.height) return false;
        const unsigned point = p.index(board.width);
        if (board.black.get(point) || board.white.get(point)) return false;
        if (ko_point && *ko_point == p) return false;

        Board<NW> next = board;
        const auto stone = Bitboard<NW>::single(point);
        const bool black = is_black(turn);
        auto& own = black ? next.black : next.white;
        auto& opponent_stones = black ? next.white : next.black;
        own |= stone;
        auto empty = and_not(geometry.board_mask, next.black | next.white);
        const auto around = geometry.neighbors(stone);
        // Opponent groups never touch, so removing one frees no liberty of another.
        Bitboard<NW> captured;
        unsigned last_seed = 0;
        for_each_group_without_liberty(around & opponent_stones, opponent_stones, empty,
                                       [&](unsigned seed, const Bitboard<NW>& group) {
                                           captured |= group;
                                           last_seed = seed;
                                           return true;
                                       });
        opponent_stones.remove(captured);
        empty |= captured;
        std::optional<uint64_t> hash;
        if (captured.empty()) {
            if (!around.intersects(empty) && !group_has_liberty(stone, own, empty)) return false;  // suicide
        } else if (superko && position_history) {
            hash = compute_position_hash(next, opponent(turn));
            if (position_history->contains(*hash)) return false;  // repeats a position
        }
        history.push_back(UndoRecord<NW>{move, captured, ko_point});
        ko_point.reset();
        if (captured.count_ones() == 1 && !around.intersects(own) && (around & empty).count_ones() == 1)
            ko_point = Position::from_index(last_seed, board.width);
        consecutive_passes = 0;
        board = next;
        turn = opponent(turn);
        if (position_history) position_history->add(hash ? *hash : compute_position_hash(board, turn));
    }
    if (!is_over && history.size() >= max_moves) end_game();
    return true;
}

template <unsigned NW>
bool Game<NW>::unmake_move() {
    if (history.empty()) return false;
    const UndoRecord<NW> record = history.back();
    history.pop_back();
    if (position_history) position_history->remove(compute_position_hash(board, turn));
    const Player to_move_at_call = turn;
    turn = opponent(turn);
    ko_point = record.prev_ko_point;
    if (!record.move.is_pass()) {
        const unsigned point = record.move.position.index(board.width);
        board.black.clear(point);
        board.white.clear(point);
        // The captured stones were the side to move's; clear them from the other colour
        // first so that an edited board never holds a point in both.
        auto& owner = is_black(to_move_at_call) ? board.black : board.white;
        auto& other = is_black(to_move_at_call) ? board.white : board.black;
        other.remove(record.captured);
        owner |= record.captured;
    }
    // The count before the taken-back move: a pass directly before it left one pass.
    consecutive_passes = !history.empty() && history.back().move.is_pass() ? 1 : 0;
    is_over = false;
    outcome = OptionalOutcome::None;
    return true;
}

#define QUOVEL_FOR_EACH_WORD_COUNT(X) \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16)

#define QUOVEL_EXTERN_GAME(NW) extern template struct Game<NW>;
QUOVEL_FOR_EACH_WORD_COUNT(QUOVEL_EXTERN_GAME)
#undef QUOVEL_EXTERN_GAME

}  // namespace quovel

#include "game_setup.h"
