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

#include <array>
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

// geometry.neighbors(bb), computed only over the words next to those bb occupies: the
// groups of a ladder are small and lie in one or two words of a large board.
template <unsigned NW>
Bitboard<NW> near(const BoardGeometry<NW>& geometry, const Bitboard<NW>& bb) {
    unsigned lo = NW, hi = 0;
    for (unsigned k = 0; k < NW; ++k)
        if (bb.words[k] != 0) {
            if (lo == NW) lo = k;
            hi = k;
        }
    Bitboard<NW> out;
    if (lo == NW) return out;
    const unsigned from = lo > 0 ? lo - 1 : 0, to = hi + 1 < NW ? hi + 1 : NW - 1;
    for (unsigned k = from; k <= to; ++k) out.words[k] = geometry.neighbors_word(bb, k);
    return out;
}

// Bit i of b, for a point i known to lie on the board: the hot loops skip the range check.
template <unsigned NW>
bool has(const Bitboard<NW>& b, unsigned i) {
    return (b.words[i / 64] >> (i % 64)) & 1;
}

// Walks the group of `stones` through `seed` point by point, calling look(q) for every
// neighbour q of its stones that is not one of `stones`; stops as soon as look answers
// true and then answers true. `group` receives the stones walked, all of them unless it
// stopped early. Groups in a ladder are small, and most walks stop at a first liberty.
template <unsigned NW, typename Look>
bool walk_group(const BoardGeometry<NW>& geometry, const Bitboard<NW>& stones, unsigned seed, Bitboard<NW>& group,
                Look&& look) {
    std::array<uint16_t, 64 * NW> pending;
    unsigned count = 0;
    group = Bitboard<NW>::single(seed);
    pending[count++] = uint16_t(seed);
    while (count > 0) {
        bool stop = false;
        geometry.for_each_neighbor(pending[--count], [&](unsigned q) {
            if (stop) return;
            if (!has(stones, q)) {
                stop = look(q);
            } else if (!has(group, q)) {
                group.set(q);
                pending[count++] = uint16_t(q);
            }
        });
        if (stop) return true;
    }
    return false;
}

// What stays fixed over one reading.
template <unsigned NW>
struct Rules {
    const BoardGeometry<NW>* geometry;
    const PositionHistory* history;  // consulted for repetitions; null when superko is off
    size_t max_moves;
    PositionHasher<NW> hash;  // the reading's boards stay close to the game's
    mutable size_t placements = 0;  // played over the reading, for tests and benchmarks

    static Rules of(const Game<NW>& game) {
        return {&game.geometry, game.superko && game.position_history ? &*game.position_history : nullptr,
                game.max_moves, PositionHasher<NW>(game.board)};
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
    bool took = false;  // the placement that reached it captured stones
    const SearchPosition* parent = nullptr;
    mutable std::optional<uint64_t> hash;  // of the board with `turn` to move, once asked

    static SearchPosition of(const Game<NW>& game) {
        return {game.board, game.ko_point, game.turn, game.move_count(), game.is_over, false, nullptr, std::nullopt};
    }

    uint64_t position_hash(const Rules<NW>& rules) const {
        if (!hash) hash = rules.hash(board, turn);
        return *hash;
    }

    // Whether a position with this hash has been reached: in the game or on the line.
    bool reached(const Rules<NW>& rules, uint64_t h) const {
        if (rules.history->contains(h)) return true;
        for (const SearchPosition* p = this; p->parent != nullptr; p = p->parent)
            if (p->position_hash(rules) == h) return true;
        return false;
    }

    // The side to move places at `point` (on the board). False when the game would
    // refuse the placement; otherwise `next` is the position it leaves, linked to this.
    // The checks are Game::make_move's, made from the point's neighbours where they can.
    // `known`, when given, is a whole group of the other side with its liberties on this
    // board: whether the placement takes it is read from its liberties, without a walk.
    bool play(const Rules<NW>& rules, unsigned point, SearchPosition& next,
              const GroupInfo<NW>* known = nullptr) const {
        if (is_over) return false;
        if (has(board.black, point) || has(board.white, point)) return false;
        if (ko_point && *ko_point == Position::from_index(point, board.width)) return false;
        const auto& geometry = *rules.geometry;
        const bool black = is_black(turn);
        bool own_neighbor = false;
        unsigned empty_neighbors = 0, opposing_count = 0;
        std::array<unsigned, 4> opposing_neighbors;
        geometry.for_each_neighbor(point, [&](unsigned q) {
            const bool b = has(board.black, q), w = has(board.white, q);
            if (black ? b : w) own_neighbor = true;
            else if (black ? w : b) opposing_neighbors[opposing_count++] = q;
            else ++empty_neighbors;
        });

        next.board = board;
        auto& own = black ? next.board.black : next.board.white;
        auto& opposing = black ? next.board.white : next.board.black;
        own.set(point);
        auto is_empty = [&](unsigned q) { return !has(next.board.black, q) && !has(next.board.white, q); };
        Bitboard<NW> captured, seen;
        if (known) seen = known->stones;
        for (unsigned k = 0; k < opposing_count; ++k) {
            const unsigned q = opposing_neighbors[k];
            if (has(seen, q)) {
                if (known && has(known->stones, q) && !captured.intersects(known->stones)) {
                    auto others = known->liberties;
                    others.clear(point);
                    if (others.empty()) captured |= known->stones;
                }
                continue;
            }
            Bitboard<NW> group;
            if (!walk_group(geometry, opposing, q, group, is_empty)) captured |= group;
            seen |= group;
        }
        std::optional<uint64_t> after_hash;
        if (captured.empty()) {
            Bitboard<NW> group;
            if (empty_neighbors == 0 && (!own_neighbor || !walk_group(geometry, own, point, group, is_empty)))
                return false;  // suicide
        } else {
            opposing.remove(captured);
            if (rules.history) {
                after_hash = rules.hash(next.board, opponent(turn));
                if (reached(rules, *after_hash)) return false;
            }
        }
        // A lone stone that took one stone and has no other liberty sets the ko point.
        next.ko_point.reset();
        if (!own_neighbor && empty_neighbors == 0 && captured.count_ones() == 1)
            next.ko_point = Position::from_index(*captured.lowest_index(), board.width);
        next.turn = opponent(turn);
        next.move_count = move_count + 1;
        next.is_over = next.move_count >= rules.max_moves;
        next.took = !captured.empty();
        next.parent = this;
        next.hash = after_hash;
        ++rules.placements;
        return true;
    }
};

// The target after the move that reached `position`, found again on its board. A `whole`
// target is a whole group with its liberties, as the reading itself passes on; it is
// found without a fill. A placement that captured nothing emptied no point, so the
// group's liberties then change only where the stone went.
template <unsigned NW>
std::optional<GroupInfo<NW>> group_after_attack(const SearchPosition<NW>& position, const BoardGeometry<NW>& geometry,
                                                const GroupInfo<NW>& target, unsigned point, bool whole) {
    const auto& board = position.board;
    if (!whole) return surviving_target_group(board, geometry, target);
    if (!position.took) {
        auto liberties = target.liberties;
        liberties.clear(point);
        return GroupInfo<NW>{target.stones, liberties, target.color};
    }
    // The attacker adds no stone to the group and removes it only whole.
    const auto& own = is_black(target.color) ? board.black : board.white;
    if (!own.intersects(target.stones)) return std::nullopt;
    const auto empty = and_not(geometry.board_mask, board.black | board.white);
    return GroupInfo<NW>{target.stones, near(geometry, target.stones) & empty, target.color};
}

template <unsigned NW>
std::optional<GroupInfo<NW>> group_after_defence(const SearchPosition<NW>& position, const BoardGeometry<NW>& geometry,
                                                 const GroupInfo<NW>& target, unsigned point, bool whole) {
    const auto& board = position.board;
    if (!whole) return surviving_target_group(board, geometry, target);
    // The defender's own stone joins the group when it is one of its liberties, and
    // brings along the other groups it touches.
    const auto& own = is_black(target.color) ? board.black : board.white;
    auto stones = target.stones;
    if (has(target.liberties, point)) {
        bool joins_more = false;
        geometry.for_each_neighbor(point, [&](unsigned q) { joins_more |= has(own, q) && !has(target.stones, q); });
        if (joins_more) {
            walk_group(geometry, own, point, stones, [](unsigned) { return false; });
        } else if (!position.took) {
            // Nothing emptied: the old liberties but this point, and the stone's own.
            auto liberties = target.liberties;
            liberties.clear(point);
            geometry.for_each_neighbor(point, [&](unsigned q) {
                if (!has(board.black, q) && !has(board.white, q)) liberties.set(q);
            });
            stones.set(point);
            return GroupInfo<NW>{stones, liberties, target.color};
        } else {
            stones.set(point);
        }
    }
    const auto empty = and_not(geometry.board_mask, board.black | board.white);
    return GroupInfo<NW>{stones, near(geometry, stones) & empty, target.color};
}

template <unsigned NW>
bool defender_escapes(const Rules<NW>& rules, const SearchPosition<NW>& position,
                      const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, size_t depth, bool whole);

// The attacker has just moved into `position`: is `target` captured or unable to escape?
template <unsigned NW>
bool attack_holds(const Rules<NW>& rules, const SearchPosition<NW>& position, const GroupInfo<NW>& target,
                  unsigned point, size_t depth, bool whole) {
    const auto group = group_after_attack(position, *rules.geometry, target, point, whole);
    if (!group) return true;
    if (group->liberties.count_ones() > 2) return false;
    return !defender_escapes(rules, position, *rules.geometry, *group, depth - 1, true);
}

template <unsigned NW>
bool attacker_captures(const Rules<NW>& rules, const SearchPosition<NW>& position, const GroupInfo<NW>& target,
                       unsigned point, size_t depth, bool whole) {
    if (depth == 0 || target.color == position.turn) return false;
    SearchPosition<NW> next;
    if (!position.play(rules, point, next, whole ? &target : nullptr)) return false;
    return attack_holds(rules, next, target, point, depth, whole);
}

// A defence on a liberty of a whole group that joins no other group of its own and
// captures nothing: the group's liberties after it are known without playing it. With
// three or more the game accepts it (no suicide, no capture to repeat a position) and
// the group escapes.
template <unsigned NW>
bool extension_escapes(const Rules<NW>& rules, const SearchPosition<NW>& position,
                       const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, unsigned point) {
    if (position.is_over || !has(target.liberties, point)) return false;
    if (position.ko_point && *position.ko_point == Position::from_index(point, position.board.width)) return false;
    const auto& board = position.board;
    const auto& own = is_black(target.color) ? board.black : board.white;
    const auto& opposing = is_black(target.color) ? board.white : board.black;
    auto liberties = target.liberties;
    liberties.clear(point);
    geometry.for_each_neighbor(point, [&](unsigned q) {
        if (!has(board.black, q) && !has(board.white, q)) liberties.set(q);
    });
    if (liberties.count_ones() < 3) return false;
    bool plain = true;
    geometry.for_each_neighbor(point, [&](unsigned q) {
        if (!plain) return;
        if (has(own, q)) {
            plain = has(target.stones, q);
        } else if (has(opposing, q)) {
            // Not captured when the group has a liberty besides this point.
            Bitboard<NW> group;
            plain = walk_group(geometry, opposing, q, group,
                               [&](unsigned r) { return r != point && !has(board.black, r) && !has(board.white, r); });
        }
    });
    if (!plain) return false;
    ++rules.placements;
    return true;
}

template <unsigned NW>
bool defender_escapes(const Rules<NW>& rules, const SearchPosition<NW>& position,
                      const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, size_t depth, bool whole) {
    if (depth == 0) return true;
    if (target.color != position.turn) return false;
    if (target.liberties.count_ones() > 2) return true;

    // The group's liberties, and the last liberty of every adjacent attacking group in
    // atari: capturing it may free the group. A stone with two empty neighbours is in
    // no such group.
    const auto& board = position.board;
    const auto& opposing = is_black(position.turn) ? board.white : board.black;
    const auto empty = and_not(geometry.board_mask, board.black | board.white);
    auto candidates = target.liberties;
    auto adjacent = near(geometry, target.stones) & opposing;
    while (auto seed = adjacent.lowest_index()) {
        unsigned open = 0;
        geometry.for_each_neighbor(*seed, [&](unsigned q) { open += has(empty, q); });
        if (open >= 2) {
            adjacent.clear(*seed);
            continue;
        }
        // The group's only liberty, if it has exactly one; the walk stops at a second.
        std::optional<unsigned> liberty;
        Bitboard<NW> group;
        const bool two = walk_group(geometry, opposing, *seed, group, [&](unsigned q) {
            if (!has(empty, q) || liberty == q) return false;
            if (liberty) return true;
            liberty = q;
            return false;
        });
        adjacent.remove(group);
        if (!two && liberty) candidates.set(*liberty);
    }

    while (auto point = candidates.lowest_index()) {
        candidates.clear(*point);
        if (whole && extension_escapes(rules, position, geometry, target, *point)) return true;
        SearchPosition<NW> next;
        if (!position.play(rules, *point, next)) continue;
        // With one move left the attacker's replies have no budget: a legal defence keeps
        // the group on the board, and so escapes.
        if (depth == 1) return true;
        const auto group = group_after_defence(next, *rules.geometry, target, *point, whole);
        if (!group) continue;
        if (group->liberties.count_ones() > 2) return true;
        bool refuted = false;
        auto replies = group->liberties;
        while (auto reply = replies.lowest_index()) {
            replies.clear(*reply);
            if (attacker_captures(rules, next, *group, *reply, depth - 1, true)) {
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
        return ladder::attacker_captures(rules_, root_, target, point, depth, false);
    }

    // The same for a target that is a whole group of the position with all its liberties,
    // as collect_groups gives them: it need not be found again on the board.
    bool captures_group(const GroupInfo<NW>& group, unsigned point, size_t depth) const {
        return ladder::attacker_captures(rules_, root_, group, point, depth, true);
    }

    bool escapes(const BoardGeometry<NW>& geometry, const GroupInfo<NW>& target, size_t depth) const {
        return ladder::defender_escapes(rules_, root_, geometry, target, depth, false);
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
        return ladder::attack_holds(ladder::Rules<NW>::of(after), ladder::SearchPosition<NW>::of(after), target, 0,
                                    depth, false);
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
