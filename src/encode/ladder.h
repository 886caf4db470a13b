// Ladder reading: can the side to move, playing on a liberty of a group of the other
// player, capture that group in a ladder within a budget of single moves?
//
// The attacker plays on one of the group's liberties; the defender answers on one of its
// liberties or by capturing an adjacent attacking group that has one liberty. A group
// with three or more liberties has escaped; a group taken off the board is captured.
// Each side's step passes its budget minus one to the other, so a budget of 16 reads at
// most eight moves of each side.
//
// Every move is judged exactly as Game::make_move judges a placement (ko point, suicide,
// superko, the end of the game at the move limit), but it is played on a small search
// position rather than on a copy of the game: the board, the ko point, the side to move
// and the move count, linked to the positions of the line read so far. A repetition is
// looked up in the game's position history and among the line's positions, as a copy of
// the game carrying the line would do, so a node costs the same however long the game.
// The game itself is only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bitboard.h"
#include "board.h"
#include "game.h"
#include "groups.h"
#include "move.h"
#include "player.h"
#include "position.h"
#include "position_hash.h"
#include "position_history.h"

namespace quovel {

inline constexpr size_t LADDER_SEARCH_DEPTH = 16;

// The whole group around the lowest stone of `target` still on the board in its colour,
// with its liberties; none when no such stone is left.
template <unsigned NW>
std::optional<GroupInfo<NW>> surviving_target_group(const Board<NW>& board, const BoardGeometry<NW>& geometry,
                                                    const GroupInfo<NW>& target) {
    const auto& own = is_black(target.color) ? board.black : board.white;
    const auto seed = (own & target.stones).lowest_index();
    if (!seed) return std::nullopt;
    const Position p = Position::from_index(*seed, board.width);
    if (p.col >= board.width || p.row >= board.height) return std::nullopt;
    const unsigned point = p.index(board.width);
    if (!board.black.get(point) && !board.white.get(point)) return std::nullopt;
    const Player color = board.black.get(point) ? Player::Black : Player::White;
    const auto& stones = is_black(color) ? board.black : board.white;
    const auto group = flood_fill(Bitboard<NW>::single(point), stones, geometry);
    const auto empty = and_not(geometry.board_mask, board.black | board.white);
    return GroupInfo<NW>{group, geometry.neighbors(group) & empty, color};
}

template <unsigned NW>
std::optional<GroupInfo<NW>> surviving_target_group(const Game<NW>& game, const BoardGeometry<NW>& geometry,
                                                    const GroupInfo<NW>& target) {
    return surviving_target_group(game.board, geometry, target);
}

namespace ladder {

// What stays fixed over one reading.
template <unsigned NW>
struct Rules {
    const BoardGeometry<NW>* geometry;
    const PositionHistory* history;  // consulted for repetitions; null when superko is off
    size_t max_moves;
    mutable size_t placements = 0;  // played over the reading, for tests and benchmarks

    static Rules of(const Game<NW>& game) {
        return {&game.geometry, game.superko && game.position_history ? &*game.position_history : nullptr,
                game.max_moves};
    }
};

// One position of the search. The root stands for the game; every other position was
// reached by a placement from its parent and counts, like a move on a copy of the game,
// as a position the game has reached.
template <unsigned NW>
struct SearchPosition {
    Board<NW> board;
    std::optional<Position> ko_point;
    Player turn = Player::Black;
    size_t move_count = 0;
    bool is_over = false;
    const SearchPosition* parent = nullptr;
    mutable std::optional<uint64_t> hash;  // of the board with `turn` to move, once asked

    static SearchPosition of(const Game<NW>& game) {
        return {game.board, game.ko_point, game.turn, game.move_count(), game.is_over, nullptr, std::nullopt};
    }

    uint64_t position_hash() const {
        if (!hash) hash = compute_position_hash(board, turn);
        return *hash;
    }

    // Whether a position with this hash has been reached: in the game or on the line.
    bool reached(const Rules<NW>& rules, uint64_t h) const {
        if (rules.history->contains(h)) return true;
        for (const SearchPosition* p = this; p->parent != nullptr; p = p->parent)
            if (p->position_hash() == h) return true;
        return false;
    }

    // The side to move places at `point` (on the board). False when the game would
    // refuse the placement; otherwise `next` is the position it leaves, linked to this.
    bool play(const Rules<NW>& rules, unsigned point, SearchPosition& next) const {
        if (is_over) return false;
        const auto& geometry = *rules.geometry;
        const Position p = Position::from_index(point, board.width);
        if (board.black.get(point) || board.white.get(point)) return false;
        if (ko_point && *ko_point == p) return false;

        Board<NW> after = board;
        const auto stone = Bitboard<NW>::single(point);
        const bool black = is_black(turn);
        auto& own = black ? after.black : after.white;
        auto& opposing = black ? after.white : after.black;
        own |= stone;
        auto empty = and_not(geometry.board_mask, after.black | after.white);
        const auto around = geometry.neighbors(stone);
        Bitboard<NW> captured;
        auto candidates = around & opposing;
        while (auto seed = candidates.lowest_index()) {
            const auto single = Bitboard<NW>::single(*seed);
            if (geometry.neighbors(single).intersects(empty)) {
                candidates.remove(single);
                continue;
            }
            const auto group = flood_fill(single, opposing, geometry);
            if (!geometry.neighbors(group).intersects(empty)) captured |= group;
            candidates.remove(group);
        }
        opposing.remove(captured);
        empty |= captured;
        std::optional<uint64_t> after_hash;
        if (captured.empty()) {
            if (!around.intersects(empty) &&
                !geometry.neighbors(flood_fill(stone, own, geometry)).intersects(empty))
                return false;  // suicide
        } else if (rules.history) {
            after_hash = compute_position_hash(after, opponent(turn));
            if (reached(rules, *after_hash)) return false;
        }
        next.board = after;
        next.ko_point.reset();
        if (captured.count_ones() == 1 && !around.intersects(own) && (around & empty).count_ones() == 1)
            next.ko_point = Position::from_index(*captured.lowest_index(), board.width);
        next.turn = opponent(turn);
        next.move_count = move_count + 1;
        next.is_over = next.move_count >= rules.max_moves;
        next.parent = this;
        next.hash = after_hash;
        ++rules.placements;
        return true;
    }
};

template <unsigned NW>
bool defender_escapes(const Rules<NW>& rules, const SearchPosition<NW>& position,
                      const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, size_t depth);

// The attacker has just moved into `position`: is `target` captured or unable to escape?
template <unsigned NW>
bool attack_holds(const Rules<NW>& rules, const SearchPosition<NW>& position, const GroupInfo<NW>& target,
                  size_t depth) {
    const auto group = surviving_target_group(position.board, *rules.geometry, target);
    if (!group) return true;
    if (group->liberties.count_ones() > 2) return false;
    return !defender_escapes(rules, position, *rules.geometry, *group, depth - 1);
}

template <unsigned NW>
bool attacker_captures(const Rules<NW>& rules, const SearchPosition<NW>& position, const GroupInfo<NW>& target,
                       unsigned point, size_t depth) {
    if (depth == 0 || target.color == position.turn) return false;
    SearchPosition<NW> next;
    if (!position.play(rules, point, next)) return false;
    return attack_holds(rules, next, target, depth);
}

template <unsigned NW>
bool defender_escapes(const Rules<NW>& rules, const SearchPosition<NW>& position,
                      const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, size_t depth) {
    if (depth == 0) return true;
    if (target.color != position.turn) return false;
    if (target.liberties.count_ones() > 2) return true;

    // The group's liberties, and the last liberty of every adjacent attacking group in
    // atari: capturing it may free the group.
    const auto& board = position.board;
    const auto& opposing = is_black(position.turn) ? board.white : board.black;
    const auto empty = and_not(geometry.board_mask, board.black | board.white);
    auto candidates = target.liberties;
    auto adjacent = geometry.neighbors(target.stones) & opposing;
    while (auto seed = adjacent.lowest_index()) {
        const auto group = flood_fill(Bitboard<NW>::single(*seed), opposing, geometry);
        adjacent.remove(group);
        const auto liberties = geometry.neighbors(group) & empty;
        if (liberties.count_ones() == 1) candidates |= liberties;
    }

    while (auto point = candidates.lowest_index()) {
        candidates.clear(*point);
        SearchPosition<NW> next;
        if (!position.play(rules, *point, next)) continue;
        const auto group = surviving_target_group(next.board, *rules.geometry, target);
        if (!group) continue;
        if (group->liberties.count_ones() > 2) return true;
        bool refuted = false;
        auto replies = group->liberties;
        while (auto reply = replies.lowest_index()) {
            replies.clear(*reply);
            if (attacker_captures(rules, next, *group, *reply, depth - 1)) {
                refuted = true;
                break;
            }
        }
        if (!refuted) return true;
    }
    return false;
}

}  // namespace ladder

// Reads ladders in one position of a game; the position is taken when the reader is made
// and the game must outlive the reader unchanged.
template <unsigned NW>
class LadderReader {
public:
    explicit LadderReader(const Game<NW>& game)
        : rules_(ladder::Rules<NW>::of(game)), root_(ladder::SearchPosition<NW>::of(game)) {}

    // is_ladder_capture for a placement at `point`, an on-board point index.
    bool captures(const GroupInfo<NW>& target, unsigned point, size_t depth) const {
        return ladder::attacker_captures(rules_, root_, target, point, depth);
    }

    bool escapes(const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, size_t depth) const {
        return ladder::defender_escapes(rules_, root_, geometry, target, depth);
    }

    // Placements played by the readings so far.
    size_t placements() const { return rules_.placements; }

private:
    ladder::Rules<NW> rules_;
    ladder::SearchPosition<NW> root_;
};

// Whether `attacker_move`, played by the side to move, captures `target` outright or
// leaves it one or two liberties from which the defender finds no escape within
// depth - 1 moves. Only the stones and colour of `target` are read.
template <unsigned NW>
bool is_ladder_capture(const Game<NW>& game, const GroupInfo<NW>& target, Move attacker_move, size_t depth) {
    if (depth == 0 || target.color == game.turn) return false;
    if (attacker_move.is_pass()) {
        // Only a pass changes the pass count and may end the game: play it on a copy.
        Game<NW> after = game.clone();
        if (!after.make_move(attacker_move)) return false;
        return ladder::attack_holds(ladder::Rules<NW>::of(after), ladder::SearchPosition<NW>::of(after), target,
                                    depth);
    }
    const Position p = attacker_move.position;
    if (p.col >= game.board.width || p.row >= game.board.height) return false;
    return LadderReader<NW>(game).captures(target, p.index(game.board.width), depth);
}

// Whether the owner of `target`, to move in `game`, can save it within `depth` moves. The
// liberties of `target` are used as given.
template <unsigned NW>
bool defender_can_escape(const Game<NW>& game, const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target,
                         size_t depth) {
    return LadderReader<NW>(game).escapes(geometry, target, depth);
}

}  // namespace quovel
