// The rules played point by point, step by step as they are stated, next to the bitboard
// game: placement test, listing, move execution and take-back must agree on random games
// with hand edits (between moves and take-backs too) and on random edited boards (groups
// without liberties, stones on the ko point, stored positions that a capture would repeat).
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "board_edit.h"
#include "dispatch.h"
#include "naive_board.h"

using namespace quovel;
using namespace quovel::test_support;

namespace {

// What the reference take-back needs from one move: the points it captured, the ko point before
// it, and the hash it stored.
struct RefRecord {
    Move move;
    std::set<unsigned> captured;
    std::optional<Position> prev_ko_point;
    uint64_t added = 0;  // the position hash the move stored, with superko
};

// The game as the rules describe it, one cell per point (1 black, -1 white, 0 empty).
// Kept apart from the bitboard code on purpose: only the position hash is shared.
template <unsigned NW>
struct RefGame {
    // Cells are stored row by row, with 1 for black, -1 for white and 0 for empty.
    NaiveBoard b;
    std::optional<Position> ko_point;
    int turn = 1;
    bool superko = false;
    // Updated only when superko is on; otherwise it stays empty.
    std::map<uint64_t, unsigned> seen;  // position hash -> occurrences
    uint16_t min_moves = 0, max_moves = 0;
    float komi = 0;
    bool over = false;
    OptionalOutcome outcome = OptionalOutcome::None;
    // Consecutive passes; the second one ends the game.
    unsigned passes = 0;
    std::vector<RefRecord> history;

    RefGame(unsigned width, unsigned height, float komi_, uint16_t min_moves_, uint16_t max_moves_, bool superko_)
        : b{width, height, std::vector<int>(width * height)}, superko(superko_), min_moves(min_moves_),
          max_moves(max_moves_), komi(komi_) {
        // With superko the start position with Black to move is stored once, so coming back to it
        // later counts as a repeat.
        if (superko) ++seen[hash_of(b, 1)];
    }

    // Copies the cells into a Board<NW> and uses the game's hash, so the hashes stored here can be
    // compared with the game's position history one for one.
    static uint64_t hash_of(const NaiveBoard& cells, int to_move) {
        auto board = Board<NW>::create(uint8_t(cells.width), uint8_t(cells.height));
        for (unsigned i = 0; i < cells.cells.size(); ++i) {
            if (cells.at(i) == 1) board.black.set(i);
            if (cells.at(i) == -1) board.white.set(i);
        }
        return compute_position_hash(board, to_move == 1 ? Player::Black : Player::White);
    }
    // Row-major: on a board 5 wide, column 2 of row 1 is index 7.
    unsigned index(Position p) const { return unsigned(p.row) * b.width + p.col; }
    Position position(unsigned i) const { return Position{uint8_t(i % b.width), uint8_t(i / b.width)}; }
    static bool no_liberty(const NaiveBoard& cells, const std::set<unsigned>& group) {
        return cells.liberties(group).empty();
    }

    // Opponent groups touching the new stone in ascending order of their seed, each
    // removed when it has no empty neighbour on the board as it then stands.
    std::set<unsigned> remove_captures(NaiveBoard& cells, unsigned point, int me, unsigned* last_seed) const {
        // Candidates are kept sorted, so groups are tried from the lowest seed up. Removing a
        // group changes cells before the next group is judged. Every stone of a tried group leaves
        // the candidates, so each group is tried once. last_seed ends as the seed of the last
        // group captured.
        std::set<unsigned> candidates, captured;
        for (unsigned n : cells.neighbors(point))
            if (cells.at(n) == -me) candidates.insert(n);
        while (!candidates.empty()) {
            const unsigned seed = *candidates.begin();
            const auto group = cells.component(seed, -me);
            if (no_liberty(cells, group)) {
                for (unsigned s : group) cells.cells[s] = 0;
                captured.insert(group.begin(), group.end());
                if (last_seed) *last_seed = seed;
            }
            for (unsigned s : group) candidates.erase(s);
        }
        return captured;
    }

    bool check_superko(unsigned point, int me) const {
        // Without stored positions nothing can repeat, so the copy is skipped.
        if (!superko || seen.empty()) return false;
        NaiveBoard after = b;
        after.cells[point] = me;
        remove_captures(after, point, me, nullptr);
        // The stored hashes are taken with the opponent to move, as the position stands after this
        // move.
        return seen.contains(hash_of(after, -me));
    }

    // Cases A, B1 and B2; the capture candidates are the opponent stones next to the
    // placed stone in every case.
    bool is_illegal_placement(unsigned point, int me) const {
        NaiveBoard after = b;
        after.cells[point] = me;
        bool stone_has_empty = false, captures = false;
        std::vector<unsigned> candidates;
        for (unsigned n : after.neighbors(point)) {
            stone_has_empty |= after.at(n) == 0;
            if (after.at(n) == -me) candidates.push_back(n);
        }
        for (unsigned c : candidates) captures |= no_liberty(after, after.component(c, -me));
        // The placed stone keeps a liberty if it has an empty neighbour or its whole group, before
        // any capture, still has one.
        const bool keeps_liberty = stone_has_empty || !no_liberty(after, after.component(point, me));
        if (keeps_liberty) {
            // A placement that keeps a liberty is only checked against the stored positions when
            // superko is on and it captures something.
            if (!superko || candidates.empty() || !captures) return false;
            return check_superko(point, me);
        }
        // A placement with no liberty that captures nothing is suicide and is illegal; one that
        // captures is legal unless superko finds a repeat.
        if (!captures) return true;
        return superko && check_superko(point, me);
    }

    bool is_legal_move(const Move& m) const {
        if (over) return false;
        if (m.is_pass()) {
            // Once history reaches min_moves the pass is always legal. Before that it is legal
            // only when no empty point off the ko point is a legal placement. For example, with
            // min_moves 6 and 2 moves played, one legal placement makes the pass illegal.
            if (history.size() >= min_moves) return true;
            for (unsigned i = 0; i < b.cells.size(); ++i) {
                if (b.at(i) != 0 || (ko_point && index(*ko_point) == i)) continue;
                if (!is_illegal_placement(i, turn)) return false;
            }
            return true;
        }
        const Position p = m.position;
        // Off-board points are rejected before indexing.
        if (p.col >= b.width || p.row >= b.height) return false;
        const unsigned i = index(p);
        if (b.at(i) != 0) return false;
        if (ko_point && *ko_point == p) return false;
        return !is_illegal_placement(i, turn);
    }

    // Placements are listed by ascending index and the pass is added last, under the same rule as
    // in is_legal_move. The callers rely on the pass being the final entry.
    std::vector<Move> legal_moves() const {
        std::vector<Move> out;
        if (over) return out;
        for (unsigned i = 0; i < b.cells.size(); ++i) {
            if (b.at(i) != 0 || (ko_point && index(*ko_point) == i)) continue;
            if (!is_illegal_placement(i, turn)) out.push_back(Move::place(position(i)));
        }
        if (out.empty() || history.size() >= min_moves) out.push_back(Move::pass());
        return out;
    }

    // Area scoring: each stone counts for its colour, komi goes to White, and an empty region
    // counts for a colour only when that colour alone borders it. A region that touches both
    // colours, or none, counts for nobody.
    ScorePair score() const {
        ScorePair s;
        for (int c : b.cells) {
            if (c == 1) s.black_score += 1;
            if (c == -1) s.white_score += 1;
        }
        s.white_score += komi;
        for (const auto& region : b.components(0)) {
            bool black = false, white = false;
            for (unsigned p : region)
                for (unsigned n : b.neighbors(p)) {
                    black |= b.at(n) == 1;
                    white |= b.at(n) == -1;
                }
            if (black != white) (black ? s.black_score : s.white_score) += float(region.size());
        }
        return s;
    }

    void end_game() {
        over = true;
        const ScorePair s = score();
        // Equal scores give a draw.
        outcome = s.black_score > s.white_score   ? OptionalOutcome::BlackWin
                  : s.white_score > s.black_score ? OptionalOutcome::WhiteWin
                                                  : OptionalOutcome::Draw;
    }

    bool make_move(const Move& m) {
        if (!is_legal_move(m)) return false;
        // The old ko point goes into the record so that the take-back can restore it; every move
        // clears it first.
        const auto prev = ko_point;
        ko_point.reset();
        std::set<unsigned> captured;
        if (m.is_pass()) {
            if (++passes >= 2) end_game();
        } else {
            passes = 0;
            const unsigned point = index(m.position);
            b.cells[point] = turn;
            unsigned last_seed = 0;
            captured = remove_captures(b, point, turn, &last_seed);
            // Ko arises only when exactly one stone was captured and the placed stone stands alone
            // with a single liberty. Then last_seed is that captured stone, and the ko point goes
            // there.
            if (captured.size() == 1) {
                const auto own = b.component(point, turn);
                if (own.size() == 1 && b.liberties(own).size() == 1) ko_point = position(last_seed);
            }
        }
        turn = -turn;
        // The hash is taken after the turn flips, so it is stored with the next side to move, as
        // check_superko expects.
        const uint64_t added = superko ? hash_of(b, turn) : 0;
        if (superko) ++seen[added];
        history.push_back({m, captured, prev, added});
        // The !over check stops a second pass that also reaches max_moves from scoring the game
        // twice.
        if (!over && history.size() >= max_moves) end_game();
        return true;
    }

    // The take-back as this project keeps it: the occurrence its move stored removed,
    // whatever the board now shows, the captured stones written over whatever an edit left
    // there, the pass count read from the history.
    bool unmake_move() {
        if (history.empty()) return false;
        const RefRecord rec = history.back();
        history.pop_back();
        // The occurrence this move stored is removed, and the entry is erased at zero so that
        // seen.size() stays comparable with the game's history size.
        if (superko && --seen.at(rec.added) == 0) seen.erase(rec.added);
        // The side to move at the call is the mover's opponent, whose stones the move captured, so
        // it refills the captured points.
        const int at_call = turn;
        turn = -turn;
        ko_point = rec.prev_ko_point;
        if (!rec.move.is_pass()) {
            b.cells[index(rec.move.position)] = 0;
            for (unsigned c : rec.captured) b.cells[c] = at_call;
        }
        // The pass count is read from the record now last: 1 if it was a pass, else 0.
        passes = !history.empty() && history.back().move.is_pass() ? 1 : 0;
        // Any finish is undone, since every legal move is played on a game that is not over.
        over = false;
        outcome = OptionalOutcome::None;
        return true;
    }

    // Game.set_piece(): the point cleared in both colours, then set in one.
    void edit(unsigned i, int value) { b.cells[i] = value; }
};

template <unsigned NW>
std::string describe(const RefGame<NW>& ref) {
    std::string out;
    // Rows are printed from the top one down; row-- > 0 counts from height - 1 to 0 without
    // unsigned wrap-around.
    for (unsigned row = ref.b.height; row-- > 0;) {
        for (unsigned col = 0; col < ref.b.width; ++col) {
            const int c = ref.b.at(row * ref.b.width + col);
            out += c == 1 ? 'B' : c == -1 ? 'W' : '.';
        }
        out += '\n';
    }
    out += std::string(ref.turn == 1 ? "Black" : "White") + " to move";
    if (ref.ko_point) out += ", ko (" + std::to_string(ref.ko_point->col) + ", " + std::to_string(ref.ko_point->row) + ")";
    // Failure messages end with the number of stored positions, since superko answers depend on
    // them.
    return out + ", " + std::to_string(ref.seen.size()) + " stored positions\n";
}

template <unsigned NW>
void expect_same_state(const Game<NW>& g, const RefGame<NW>& ref, const std::string& where) {
    ASSERT_EQ(naive_of(g.board).cells, ref.b.cells) << where;
    ASSERT_EQ(g.ko_point, ref.ko_point) << where;
    // The cast of Player to int8_t has to give 1 for Black and -1 for White to match ref.turn.
    ASSERT_EQ(int(int8_t(g.turn)), ref.turn) << where;
    ASSERT_EQ(g.consecutive_passes, ref.passes) << where;
    ASSERT_EQ(g.is_over, ref.over) << where;
    ASSERT_EQ(g.outcome, ref.outcome) << where;
    ASSERT_EQ(g.history.size(), ref.history.size()) << where;
    for (size_t k = 0; k < ref.history.size(); ++k) {
        ASSERT_EQ(g.history[k].move, ref.history[k].move) << where << " record " << k;
        ASSERT_EQ(points_of(g.history[k].captured), ref.history[k].captured) << where << " record " << k;
        ASSERT_EQ(g.history[k].prev_ko_point, ref.history[k].prev_ko_point) << where << " record " << k;
    }
    // A position history exists exactly when superko is on.
    ASSERT_EQ(g.position_history.has_value(), ref.superko) << where;
    if (g.position_history) {
        ASSERT_EQ(g.position_history->size(), ref.seen.size()) << where;
        // Equal sizes plus equal counts for every reference hash means the two multisets of hashes
        // match.
        for (auto [hash, count] : ref.seen) ASSERT_EQ(g.position_history->count(hash), count) << where;
    }
}

// Every question the game answers about the position at hand.
template <unsigned NW>
void expect_same_answers(const Game<NW>& g, const RefGame<NW>& ref, const std::string& where) {
    const std::string at = where + "\n" + describe(ref);
    const auto moves = ref.legal_moves();
    ASSERT_EQ(g.legal_moves(), moves) << at;
    // The pass is legal exactly when it ends the reference list.
    const bool pass = !moves.empty() && moves.back().is_pass();
    std::set<unsigned> placements;
    for (const Move& m : moves)
        if (!m.is_pass()) placements.insert(ref.index(m.position));
    ASSERT_EQ(points_of(g.legal_placements()), placements) << at;
    std::vector<unsigned> visited;
    // for_each_legal_move returns whether the pass is legal. Its visit order is free, so only the
    // set of visited points is compared.
    ASSERT_EQ(g.for_each_legal_move([&](unsigned i) { visited.push_back(i); }), pass) << at;
    ASSERT_EQ(std::set<unsigned>(visited.begin(), visited.end()), placements) << at;

    const Player turn = ref.turn == 1 ? Player::Black : Player::White;
    // The loops go one past width and height, so off-board moves must be illegal too; on 4x4 this
    // includes (4, 4).
    for (unsigned row = 0; row <= ref.b.height; ++row)
        for (unsigned col = 0; col <= ref.b.width; ++col) {
            const Move m = Move::place(uint8_t(col), uint8_t(row));
            const bool on_board = col < ref.b.width && row < ref.b.height;
            const unsigned i = ref.index(m.position);
            ASSERT_EQ(g.is_legal_move(m), on_board && placements.contains(i)) << at << to_string(m);
            // The placement test on its own, wherever its callers may ask it (a finished
            // game included, which it does not look at).
            if (on_board && ref.b.at(i) == 0 && !(ref.ko_point && *ref.ko_point == m.position)) {
                ASSERT_EQ(g.is_illegal_placement(i, turn), ref.is_illegal_placement(i, ref.turn)) << at << "point " << i;
            }
        }
    ASSERT_EQ(g.is_legal_move(Move::pass()), pass) << at;
}

// Every placement and the pass played on copies: same answer, same resulting game.
template <unsigned NW>
void expect_same_moves(const Game<NW>& g, const RefGame<NW>& ref, const std::string& where) {
    // Occupied points are played too, so an illegal move must return false on both sides and leave
    // equal states.
    std::vector<Move> all{Move::pass()};
    for (unsigned i = 0; i < ref.b.cells.size(); ++i) all.push_back(Move::place(ref.position(i)));
    for (const Move& m : all) {
        Game<NW> played = g;
        RefGame<NW> expected = ref;
        const std::string at = where + " " + to_string(m) + "\n" + describe(ref);
        ASSERT_EQ(played.make_move(m), expected.make_move(m)) << at;
        expect_same_state(played, expected, at);
        // An ASSERT inside the helper returns only from that helper, so the loop checks for a
        // fatal failure itself.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// steps is the number of moves per game for random games and the number of trials for edited
// positions.
struct Config {
    unsigned width, height;
    bool superko;
    uint16_t min_moves, max_moves;
    float komi;
    int steps;
};

template <unsigned NW>
void play_random_game(const Config& c, std::mt19937_64& rng) {
    Game<NW> g = Game<NW>::with_options(uint8_t(c.width), uint8_t(c.height), c.komi, c.min_moves, c.max_moves, c.superko);
    RefGame<NW> ref(c.width, c.height, c.komi, c.min_moves, c.max_moves, c.superko);
    const unsigned area = c.width * c.height;
    for (int step = 0; step < c.steps; ++step) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " step " +
                                  std::to_string(step);
        // Rolls 0-5 edit a point, 6-15 take back, and the rest play a move. A finished game always
        // takes back, unless the roll edits.
        const unsigned roll = unsigned(rng() % 100);
        if (roll < 6) {
            // Often where the take-back will write: the last move's point or a stone it took.
            unsigned i = unsigned(rng() % area);
            if (!ref.history.empty() && rng() % 2) {
                const RefRecord& last = ref.history.back();
                if (!last.captured.empty() && rng() % 2) {
                    i = *std::next(last.captured.begin(), long(rng() % last.captured.size()));
                } else if (!last.move.is_pass()) {
                    i = ref.index(last.move.position);
                }
            }
            // The value is -1, 0 or 1: white, empty or black.
            const int value = int(rng() % 3) - 1;
            edit(g, i, value);
            ref.edit(i, value);
        } else if (roll < 16 || ref.over) {
            // On an empty history both take-backs must fail.
            ASSERT_EQ(g.unmake_move(), ref.unmake_move()) << where;
        } else {
            const auto legal = ref.legal_moves();
            Move m;
            if (roll < 90 && !legal.empty()) {
                // Passes only now and then, so that boards fill up and captures happen.
                m = legal[rng() % legal.size()];
                // A drawn pass is redrawn three times in four. Since the pass is last, size - 1
                // leaves it out: with five entries, the redraw is from 0 to 3.
                if (m.is_pass() && legal.size() > 1 && rng() % 4 != 0) m = legal[rng() % (legal.size() - 1)];
            } else if (roll < 95) {
                // A value can equal width or height, giving an off-board point that both sides
                // must reject.
                m = Move::place(uint8_t(rng() % (c.width + 1)), uint8_t(rng() % (c.height + 1)));
            } else {
                m = Move::pass();
            }
            ASSERT_EQ(g.make_move(m), ref.make_move(m)) << where << " " << to_string(m) << "\n" << describe(ref);
        }
        expect_same_state(g, ref, where);
        if (::testing::Test::HasFatalFailure()) return;
        if (step % 4 == 0) expect_same_answers(g, ref, where);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A board written stone by stone, with a ko point, side to move and stored positions
// chosen to reach the rarer branches: crowded points, groups without liberties, a stone
// standing on the ko point, and captures that repeat a stored position.
template <unsigned NW>
void check_edited_position(const Config& c, std::mt19937_64& rng, int trial) {
    Game<NW> g = Game<NW>::with_options(uint8_t(c.width), uint8_t(c.height), c.komi, c.min_moves, c.max_moves, c.superko);
    RefGame<NW> ref(c.width, c.height, c.komi, c.min_moves, c.max_moves, c.superko);
    const unsigned area = c.width * c.height;
    // Density runs from 40 to 94 percent, half black and half white. With 60, rolls 0-29 give
    // black, 30-59 white and 60-99 empty.
    const unsigned density = 40 + unsigned(rng() % 55);
    for (unsigned i = 0; i < area; ++i) {
        const unsigned roll = unsigned(rng() % 100);
        const int value = roll < density / 2 ? 1 : roll < density ? -1 : 0;
        edit(g, i, value);
        ref.edit(i, value);
    }
    if (rng() % 2) {
        g.turn = Player::White;
        ref.turn = -1;
    }
    if (rng() % 2) {
        // Usually an empty point; sometimes one an edit has since covered.
        const unsigned i = unsigned(rng() % area);
        // An occupied point gets the ko point one time in three, so a stone standing on the ko
        // point is reached.
        if (ref.b.at(i) == 0 || rng() % 3 == 0) g.ko_point = ref.ko_point = ref.position(i);
    }
    if (c.superko) {
        // Store the result of some capturing placements, with either side to move.
        for (unsigned i = 0; i < area; ++i) {
            // About a third of the empty points are tried.
            if (ref.b.at(i) != 0 || rng() % 3 != 0) continue;
            NaiveBoard after = ref.b;
            after.cells[i] = ref.turn;
            // Only capturing placements are stored, because only those are checked against the
            // stored positions.
            if (ref.remove_captures(after, i, ref.turn, nullptr).empty()) continue;
            // Three times in four the position is stored with the opponent to move, as the capture
            // would leave it; otherwise with the same side, which must not count as a repeat.
            const int side = rng() % 4 == 0 ? ref.turn : -ref.turn;
            const uint64_t h = RefGame<NW>::hash_of(after, side);
            g.position_history->add(h);
            ++ref.seen[h];
        }
        if (rng() % 8 == 0) {
            // A history emptied by take-backs: nothing repeats.
            g.position_history.emplace();
            ref.seen.clear();
        }
    }
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " trial " + std::to_string(trial);
    expect_same_state(g, ref, where);
    if (::testing::Test::HasFatalFailure()) return;
    expect_same_answers(g, ref, where);
    if (::testing::Test::HasFatalFailure()) return;
    expect_same_moves(g, ref, where);
}

template <typename F>
void for_config(const Config& c, F&& f) {
    // The word count is picked from the board size, and f's templated call operator is called with
    // it as NW.
    with_word_count(game_word_count(c.width, c.height), [&](auto nw) { f.template operator()<decltype(nw)::value>(c); });
}

}  // namespace

TEST(RulesReference, RandomGamesWithEdits) {
    // A fixed seed makes failures repeatable; the generator is shared by all configs, so changing
    // one config changes the games after it.
    std::mt19937_64 rng(20250601);
    const Config configs[] = {
        {4, 4, true, 0, 400, 7.5f, 3000},  {4, 4, false, 6, 400, 0.0f, 2000}, {5, 5, true, 10, 60, 0.5f, 2000},
        {5, 5, false, 0, 1000, 7.5f, 1500}, {7, 9, true, 0, 1000, 7.5f, 600}, {8, 8, true, 20, 1000, 7.5f, 600},
        {4, 17, true, 0, 1000, 7.5f, 600}, {9, 9, true, 40, 243, 7.5f, 400},  {9, 9, false, 0, 243, 7.5f, 300},
        {13, 13, true, 0, 1000, 7.5f, 120}, {19, 19, true, 0, 2000, 7.5f, 60},
    };
    for (const Config& c : configs) {
        for_config(c, [&]<unsigned NW>(const Config& cfg) { play_random_game<NW>(cfg, rng); });
        if (HasFatalFailure()) return;
    }
}

TEST(RulesReference, EditedPositions) {
    std::mt19937_64 rng(77031);
    // {5, 5, false, 0, 1, ...} sets max_moves to 1, so any move on the edited board ends the game.
    const Config configs[] = {
        {4, 4, true, 0, 400, 7.5f, 300}, {4, 4, false, 50, 400, 7.5f, 200}, {5, 5, true, 50, 400, 7.5f, 200},
        {5, 5, false, 0, 1, 7.5f, 100},  {6, 7, true, 0, 400, 7.5f, 100},   {8, 8, true, 0, 400, 7.5f, 80},
        {9, 9, true, 40, 243, 7.5f, 60}, {9, 9, false, 0, 243, 7.5f, 40},   {4, 32, true, 0, 400, 7.5f, 30},
        {19, 19, true, 0, 400, 7.5f, 6}, {32, 32, true, 0, 400, 7.5f, 2},
    };
    for (const Config& c : configs) {
        for (int trial = 0; trial < c.steps; ++trial) {
            for_config(c, [&]<unsigned NW>(const Config& cfg) { check_edited_position<NW>(cfg, rng, trial); });
            if (HasFatalFailure()) return;
        }
    }
}
