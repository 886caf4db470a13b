/*
 * Tests the Go game state: construction and board-size dispatch, the capture search, legality of
 * placements and passes, ko and positional superko, move execution with scoring at the end, and
 * take-back. Positions are built either by playing moves or by writing stones straight into the
 * black and white bitboards with put. Because put skips legality and history, several cases check
 * how the game copes with boards that play never reached. Game9 and Game4 fix the bitboard word
 * count; the word-count cases give 2 for 9x9 and 1 for 4x4. error_of turns a construction failure
 * into its message, so the order of the size checks can be compared as strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dispatch.h"

using namespace quovel;

namespace {

using Game9 = Game<2>;
using Game4 = Game<1>;

// Column comes first, then row; the point index is row * width + col.
Move place(uint8_t col, uint8_t row) { return Move::place(col, row); }

// ASSERT_TRUE inside a helper returns only from the helper, so a refused move stops the list but
// not the calling test; the streamed text names the refused move.
template <unsigned NW>
void play_all(Game<NW>& g, std::initializer_list<Move> moves) {
    for (const auto& m : moves) ASSERT_TRUE(g.make_move(m)) << to_string(m);
}

// Sets bits directly at pos.index(width) with no capture, ko, turn or position-history update, so
// the board can hold groups without liberties. Any player that is_black rejects writes white
// stones.
template <unsigned NW>
void put(Game<NW>& g, Player p, std::initializer_list<Position> points) {
    for (auto pos : points) (is_black(p) ? g.board.black : g.board.white).set(pos.index(g.board.width));
}

// Returns the what() text of an InternalError, or "no error" when make returns normally; other
// exception types pass through.
std::string error_of(auto make) {
    try {
        make();
    } catch (const InternalError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// The 19x19 defaults are expected to equal explicit options 180 and 1083, which are half the area
// (361 / 2 = 180) and three times it (3 * 361 = 1083), as 40 and 243 are for 81 points.
TEST(GameConstruction, DefaultsOfNew) {
    const auto g = Game9::create(9, 9);
    EXPECT_EQ(g.komi, 7.5f);
    EXPECT_EQ(g.min_moves_before_pass_possible, 40);
    EXPECT_EQ(g.max_moves, 243);
    EXPECT_TRUE(g.superko);
    ASSERT_TRUE(g.position_history);
    EXPECT_EQ(g.position_history->size(), 1u);
    // The start position is recorded hashed with Black to move.
    EXPECT_TRUE(g.position_history->contains(compute_position_hash(g.board, Player::Black)));
    EXPECT_EQ(g.turn, Player::Black);
    EXPECT_EQ(g.move_count(), 0u);
    EXPECT_FALSE(g.ko_point);
    EXPECT_FALSE(g.is_over);
    EXPECT_EQ(g.outcome, OptionalOutcome::None);
    EXPECT_EQ(g.consecutive_passes, 0);
    EXPECT_EQ(Game<6>::create(19, 19), Game<6>::with_options(19, 19, 7.5f, 180, 1083, true));
}

// Zero limits and a pass threshold above the move limit (500 against 10) are accepted; with
// superko off there is no position history at all.
TEST(GameConstruction, OptionsAreNotValidated) {
    const auto g = Game4::with_options(4, 4, 0.0f, 0, 0, false);
    EXPECT_FALSE(g.position_history);
    EXPECT_EQ(g.max_moves, 0);
    EXPECT_NO_THROW(Game4::with_options(4, 4, 7.5f, 500, 10, true));
}

// Width is checked before height, so 3x40 reports width. make_game_inner_with_options picks the
// word count before any size check: 33x32 is 1056 points, 17 words, outside the dispatch range.
// 33x4 is 132 points, 3 words, so Game<3> reports the width. 0x9 gives 0 words.
TEST(GameConstruction, SizeErrorsInOrder) {
    EXPECT_EQ(error_of([] { Game4::create(3, 4); }), "Board width must be between 4 and 32");
    EXPECT_EQ(error_of([] { Game4::create(33, 4); }), "Board width must be between 4 and 32");
    EXPECT_EQ(error_of([] { Game4::with_options(3, 40, 0, 0, 0, false); }), "Board width must be between 4 and 32");
    EXPECT_EQ(error_of([] { Game4::create(9, 2); }), "Board height must be between 4 and 32");
    EXPECT_EQ(error_of([] { make_game_inner_with_options(33, 32, 0, 0, 0, false); }),
              "internal error: entered unreachable code: NW out of range: 17");
    EXPECT_EQ(error_of([] { make_game_inner_with_options(33, 4, 0, 0, 0, false); }),
              "Board width must be between 4 and 32");
    EXPECT_EQ(error_of([] { make_game_inner_with_options(0, 9, 0, 0, 0, false); }),
              "internal error: entered unreachable code: NW out of range: 0");
}

// The variant's alternative index plus one is the word count. The cases fit one word per 64
// points, rounded up: 4x16 = 64 gives 1, 4x17 = 68 gives 2, and 19x19 = 361 gives 6.
TEST(GameConstruction, WordCountChoice) {
    struct Case {
        uint8_t width, height;
        size_t nw;
    };
    const Case cases[] = {{4, 4, 1}, {8, 8, 1}, {4, 16, 1}, {4, 17, 2}, {9, 8, 2},
                          {9, 9, 2}, {13, 13, 3}, {19, 19, 6}, {25, 25, 10}, {32, 32, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(make_game_inner_with_options(c.width, c.height, 7.5f, 0, 100, true).index() + 1, c.nw);
}

// The clone gets its own position history, so moves on either game leave the other's board and
// history untouched.
TEST(GameConstruction, CloneIsIndependent) {
    auto g = Game9::create(9, 9);
    play_all(g, {place(2, 2), place(3, 3)});
    auto c = g.clone();
    EXPECT_EQ(c, g);
    ASSERT_TRUE(c.make_move(place(4, 4)));
    EXPECT_EQ(g.move_count(), 2u);
    EXPECT_FALSE(g.board.black.get(4 * 9 + 4));
    EXPECT_NE(c.position_history, g.position_history);
    ASSERT_TRUE(g.make_move(place(5, 5)));
    EXPECT_FALSE(c.board.black.get(5 * 9 + 5));
    EXPECT_FALSE(Game4::with_options(4, 4, 0, 0, 9, false).clone().position_history);
}

// On this 4x4 board White (1,0) at index 1 borders 0, 2 (Black) and 5 (Black), so 0 is its only
// liberty. The White chain at 6 and 10 is fully surrounded by Black at 2, 5, 7, 9, 11 and 14.
TEST(CaptureTest, Cases) {
    auto g = Game4::with_options(4, 4, 0, 0, 100, false);
    put(g, Player::White, {{1, 0}, {2, 1}, {2, 2}});
    put(g, Player::Black, {{2, 0}, {1, 1}, {3, 1}, {3, 2}, {2, 3}, {1, 2}});
    // The empty set with one point removed, as if a stone had just filled it.
    const auto empty_after = [&](unsigned point) {
        auto e = g.empty_points();
        e.clear(point);
        return e;
    };
    // No candidates.
    EXPECT_FALSE(g.adj_opp_has_captures({}, g.board.white, g.empty_points()));
    // (1,0) has its last liberty at (0,0).
    EXPECT_TRUE(g.adj_opp_has_captures(Bitboard<1>::single(1), g.board.white, empty_after(0)));
    // The chain (2,1)-(2,2), edited in without a liberty.
    EXPECT_TRUE(g.adj_opp_has_captures(Bitboard<1>::single(2 * 4 + 2), g.board.white, g.empty_points()));
    // A group that keeps a liberty, then one that has none: the search goes on.
    Bitboard<1> both = Bitboard<1>::single(1);
    // Index 6 is the liberty-less chain; index 1 still has liberty 0, so only the second candidate
    // yields the capture.
    both.set(1 * 4 + 2);
    EXPECT_TRUE(g.adj_opp_has_captures(both, g.board.white, g.empty_points()));
    EXPECT_FALSE(g.adj_opp_has_captures(Bitboard<1>::single(1), g.board.white, g.empty_points()));
}

// Off-board coordinates, an occupied point, and suicide at (0,0) against White at indices 1 and 4
// are all refused.
TEST(Legality, Placements) {
    auto g = Game4::with_options(4, 4, 0, 0, 100, false);
    EXPECT_FALSE(g.is_legal_move(place(4, 0)));
    EXPECT_FALSE(g.is_legal_move(place(0, 4)));
    EXPECT_FALSE(g.is_legal_move(place(200, 200)));
    put(g, Player::White, {{1, 0}, {0, 1}});
    EXPECT_FALSE(g.is_legal_move(place(1, 0)));
    EXPECT_FALSE(g.is_legal_move(place(0, 0))) << "suicide";
    // Now (0,0) captures (1,0): White (1,0) surrounded by Black (2,0),(1,1).
    put(g, Player::Black, {{2, 0}, {1, 1}});
    EXPECT_TRUE(g.is_legal_move(place(0, 0)));
    EXPECT_FALSE(g.is_illegal_placement(0, Player::Black));
}

TEST(Legality, JoiningAndFillingOwnGroups) {
    auto g = Game4::with_options(4, 4, 0, 0, 100, false);
    // Black (1,0),(0,1) with liberties elsewhere: (0,0) joins them and is legal.
    put(g, Player::Black, {{1, 0}, {0, 1}});
    EXPECT_TRUE(g.is_legal_move(place(0, 0)));
    // Black group whose last liberty is (0,0), no capture: refused.
    auto h = Game4::with_options(4, 4, 0, 0, 100, false);
    put(h, Player::Black, {{1, 0}, {0, 1}});
    put(h, Player::White, {{2, 0}, {1, 1}, {0, 2}});
    EXPECT_FALSE(h.is_legal_move(place(0, 0)));
}

TEST(Legality, EditedGroupWithoutLibertiesOnlyCountsWhenItTouchesTheStone) {
    // Black at (0,0) joins (1,0) and (0,1) into a group without a liberty. The white
    // stone at (2,0), written by hand without a liberty, touches that group but not the
    // placed stone: nothing is captured, so the placement is suicide.
    auto g = Game4::with_options(4, 4, 0, 0, 100, false);
    put(g, Player::Black, {{1, 0}, {0, 1}, {3, 0}, {2, 1}});
    put(g, Player::White, {{2, 0}, {1, 1}, {0, 2}});
    // Only opponent groups next to index 0 are searched. Its neighbours 1 and 4 are both Black, so
    // White at index 2 is never a candidate. All four queries agree.
    EXPECT_TRUE(g.is_illegal_placement(0, Player::Black));
    EXPECT_FALSE(g.is_legal_move(place(0, 0)));
    EXPECT_FALSE(g.legal_placements().get(0));
    EXPECT_FALSE(g.make_move(place(0, 0)));
}

TEST(Legality, Passes) {
    // With a move limit of 1, one pass ends the game, after which neither a pass nor a placement
    // is legal.
    auto over = Game4::with_options(4, 4, 0, 0, 1, false);
    ASSERT_TRUE(over.make_move(Move::pass()));
    EXPECT_TRUE(over.is_over);
    EXPECT_FALSE(over.is_legal_move(Move::pass()));
    EXPECT_FALSE(over.is_legal_move(place(0, 0)));

    EXPECT_TRUE((Game4::with_options(4, 4, 0, 0, 100, false).is_legal_move(Move::pass())));
    // A threshold of 5 forbids the pass at move 0 while placements exist.
    EXPECT_FALSE((Game4::with_options(4, 4, 0, 5, 100, false).is_legal_move(Move::pass())));

    // Only suicide points and no ko: the pass is legal below the threshold.
    auto g = Game4::with_options(4, 4, 0, 50, 100, false);
    // Every point but 0 and 15 is White. Black at 0 would leave the White group liberty 15 and
    // have none itself, so no placement is legal and the pass is allowed despite the threshold of
    // 50.
    for (unsigned i = 0; i < 16; ++i)
        if (i != 0 && i != 15) g.board.white.set(i);
    EXPECT_TRUE(g.is_legal_move(Move::pass()));
    EXPECT_EQ(g.legal_moves(), std::vector<Move>{Move::pass()});

    // Only the ko point, where Black would take (1,0), and the suicide points (3,1) and
    // (3,3) are empty: the ko point does not count against the pass.
    auto ko = Game4::with_options(4, 4, 0, 50, 100, false);
    put(ko, Player::Black, {{2, 0}, {3, 0}, {0, 1}, {1, 1}});
    put(ko, Player::White, {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}});
    // Black at 0 takes White index 1. Black at 7 joins 2 and 3 into a group with no liberty, and
    // Black at 15 touches only White; the White group keeps a liberty in both cases, so both are
    // suicide.
    EXPECT_EQ(ko.legal_moves(), std::vector<Move>{place(0, 0)});
    // Marking the only legal placement as the ko point leaves no placement, so the pass becomes
    // the sole move.
    ko.ko_point = Position{0, 0};
    EXPECT_TRUE(ko.is_legal_move(Move::pass()));
    EXPECT_EQ(ko.legal_moves(), std::vector<Move>{Move::pass()});
}

TEST(Legality, SuperkoOnlyForCapturingPlacements) {
    // White (1,0) in atari at (0,0); Black's capture at (0,0) would make a board that
    // we store with White to move: refused. Stored with Black to move: allowed.
    auto make = [] {
        auto g = Game4::with_options(4, 4, 0, 0, 100, true);
        put(g, Player::White, {{1, 0}});
        put(g, Player::Black, {{2, 0}, {1, 1}});
        return g;
    };
    Board<1> after = make().board;
    after.white.clear(1);
    after.black.set(0);
    auto g = make();
    // The key includes the side to move; after Black's capture White moves, so only the
    // White-to-move hash blocks it.
    g.position_history->add(compute_position_hash(after, Player::White));
    EXPECT_FALSE(g.is_legal_move(place(0, 0)));
    auto h = make();
    h.position_history->add(compute_position_hash(after, Player::Black));
    EXPECT_TRUE(h.is_legal_move(place(0, 0)));
    // A non-capturing placement whose board is stored is still legal.
    auto k = Game4::with_options(4, 4, 0, 0, 100, true);
    Board<1> with_stone = k.board;
    with_stone.black.set(5);
    k.position_history->add(compute_position_hash(with_stone, Player::White));
    EXPECT_TRUE(k.is_legal_move(place(1, 1)));
}

// An empty board scores nothing for either side, so komi alone decides; a NaN komi is expected to
// give a draw.
TEST(MoveExecution, TwoPassesEndTheGame) {
    struct Case {
        float komi;
        OptionalOutcome outcome;
    };
    const Case cases[] = {{7.5f, some(GameOutcome::WhiteWin)},
                          {0.0f, some(GameOutcome::Draw)},
                          {-0.5f, some(GameOutcome::BlackWin)},
                          {std::numeric_limits<float>::quiet_NaN(), some(GameOutcome::Draw)}};
    for (const auto& c : cases) {
        auto g = Game9::with_options(9, 9, c.komi, 0, 243, true);
        ASSERT_TRUE(g.make_move(Move::pass()));
        ASSERT_TRUE(g.make_move(Move::pass()));
        EXPECT_EQ(g.move_count(), 2u);
        EXPECT_EQ(g.consecutive_passes, 2);
        EXPECT_TRUE(g.is_over);
        EXPECT_EQ(g.turn, Player::Black);
        EXPECT_EQ(g.outcome, c.outcome) << c.komi;
        // The second pass brings back the empty board with Black to move, equal to the start hash,
        // so the history holds 2 entries, not 3.
        EXPECT_EQ(g.position_history->size(), 2u);
        EXPECT_TRUE(g.history[0].captured.empty() && g.history[1].captured.empty());
    }
}

// The placement resets the pass count, so the last pass leaves it at 1 and the game goes on.
TEST(MoveExecution, PassPlacementPass) {
    auto g = Game9::with_options(9, 9, 7.5f, 0, 243, true);
    play_all(g, {Move::pass(), place(0, 0), Move::pass()});
    EXPECT_FALSE(g.is_over);
    EXPECT_EQ(g.consecutive_passes, 1);
}

TEST(MoveExecution, KoSequence) {
    auto g = Game9::with_options(9, 9, 7.5f, 0, 243, true);
    // Black (2,1) takes White (1,1) at index 10. The capturing stone is alone, borders White
    // (2,0), (3,1) and (2,2), and keeps only the emptied point, so (1,1) becomes the ko point.
    play_all(g, {place(1, 2), place(2, 2), place(0, 1), place(3, 1), place(1, 0), place(2, 0), place(8, 8),
                 place(1, 1), place(2, 1)});
    EXPECT_EQ(g.ko_point, (Position{1, 1}));
    EXPECT_EQ(g.history.back().captured, Bitboard<2>::single(1 * 9 + 1));
    const auto before = g;
    // The refused retake must leave every field, history included, unchanged.
    EXPECT_FALSE(g.make_move(place(1, 1)));
    EXPECT_EQ(g, before);
    // A move elsewhere clears the ko, and the history entry keeps the old ko point for take-back.
    ASSERT_TRUE(g.make_move(place(7, 7)));
    EXPECT_FALSE(g.ko_point);
    EXPECT_EQ(g.history.back().prev_ko_point, (Position{1, 1}));
}

TEST(MoveExecution, CapturesWithoutKo) {
    // Black (0,0) captures two separate white stones at once: no ko, union recorded.
    auto g = Game4::with_options(4, 4, 0, 0, 100, false);
    put(g, Player::White, {{1, 0}, {0, 1}});
    put(g, Player::Black, {{2, 0}, {1, 1}, {0, 2}});
    // The stones at 1 and 4 are separate one-stone groups taken together, so the recorded capture
    // is their union and no ko arises.
    ASSERT_TRUE(g.make_move(place(0, 0)));
    Bitboard<1> both = Bitboard<1>::single(1);
    both.set(4);
    EXPECT_EQ(g.history.back().captured, both);
    EXPECT_TRUE(g.board.white.empty());
    EXPECT_FALSE(g.ko_point);
    // One stone captured by a stone joining its own group: no ko.
    auto h = Game4::with_options(4, 4, 0, 0, 100, false);
    put(h, Player::White, {{1, 0}});
    put(h, Player::Black, {{2, 0}, {0, 1}, {1, 1}});
    // The placed stone joins Black at 4, so although one stone is taken the ko pattern does not
    // apply.
    ASSERT_TRUE(h.make_move(place(0, 0)));
    EXPECT_EQ(h.history.back().captured.count_ones(), 1u);
    EXPECT_FALSE(h.ko_point);
}

// Black plays (0,0) and takes stones, yet no ko point is set: the lone capturing stone
// keeps two liberties, or it keeps one but took two stones.
TEST(MoveExecution, CapturesThatSetNoKoPoint) {
    struct Case {
        const char* name;
        std::vector<Position> white, black;
        unsigned captured;
    };
    const Case cases[] = {
        {"one stone taken, two liberties left", {{1, 0}}, {{2, 0}, {1, 1}}, 1},
        {"one liberty left, a group of two taken", {{1, 0}, {2, 0}, {0, 1}}, {{3, 0}, {1, 1}, {2, 1}}, 2},
    };
    for (const Case& c : cases) {
        auto g = Game4::with_options(4, 4, 0, 0, 100, false);
        // Case one leaves the capturing stone liberties 1 and 4. In case two the White pair at 1
        // and 2 is taken while White at 4 keeps liberty 8, so the stone has one liberty but took
        // two stones.
        for (Position p : c.white) g.board.white.set(p.index(4));
        for (Position p : c.black) g.board.black.set(p.index(4));
        ASSERT_TRUE(g.make_move(place(0, 0))) << c.name;
        EXPECT_EQ(g.history.back().captured.count_ones(), c.captured) << c.name;
        EXPECT_FALSE(g.ko_point) << c.name;
    }
}

TEST(MoveExecution, MoveLimit) {
    auto g = Game9::with_options(9, 9, 7.5f, 0, 1, false);
    ASSERT_TRUE(g.make_move(place(4, 4)));
    EXPECT_TRUE(g.is_over);
    // The expected 81 is the whole board: the one stone plus the 80 empty points it alone borders;
    // White gets only the komi.
    EXPECT_EQ(g.score().black_score, 81.0f);
    EXPECT_EQ(g.score().white_score, 7.5f);
    auto zero = Game9::with_options(9, 9, 7.5f, 0, 0, false);
    // A limit of 0 does not end the game at creation; the limit is applied after a move.
    EXPECT_FALSE(zero.is_over);
    ASSERT_TRUE(zero.make_move(Move::pass()));
    EXPECT_TRUE(zero.is_over);
    // Reopened by a take-back, ended again by the next move.
    ASSERT_TRUE(g.unmake_move());
    EXPECT_FALSE(g.is_over);
    EXPECT_EQ(g.outcome, OptionalOutcome::None);
    ASSERT_TRUE(g.make_move(place(3, 3)));
    EXPECT_TRUE(g.is_over);
}

// With no moves, unmake_move reports false and changes nothing.
TEST(TakeBack, EmptyHistory) {
    auto g = Game9::create(9, 9);
    const auto before = g;
    EXPECT_FALSE(g.unmake_move());
    EXPECT_EQ(g, before);
}

TEST(TakeBack, RestoresCapturesAndKo) {
    auto g = Game9::with_options(9, 9, 7.5f, 0, 243, true);
    play_all(g, {place(1, 2), place(2, 2), place(0, 1), place(3, 1), place(1, 0), place(2, 0), place(8, 8),
                 place(1, 1)});
    const auto before_capture = g;
    // Undoing the ko capture must put White (1,1) back and restore the earlier ko and pass state
    // exactly.
    play_all(g, {place(2, 1)});
    ASSERT_TRUE(g.unmake_move());
    EXPECT_EQ(g, before_capture);
    EXPECT_TRUE(g.board.white.get(1 * 9 + 1));
}

// Take-back restores the pass count held before the undone move: 1 after undoing the second pass,
// and 1 after undoing a placement that had reset it to 0.
TEST(TakeBack, PassCountIsTheOneBeforeTheMove) {
    auto g = Game9::with_options(9, 9, 0.0f, 0, 243, true);
    play_all(g, {Move::pass(), Move::pass()});
    ASSERT_TRUE(g.unmake_move());
    EXPECT_EQ(g.consecutive_passes, 1);
    EXPECT_FALSE(g.is_over);
    ASSERT_TRUE(g.make_move(Move::pass()));
    EXPECT_TRUE(g.is_over);
    EXPECT_EQ(g.outcome, some(GameOutcome::Draw));

    // pass, placement, take-back: one pass stands, so the next pass ends the game.
    auto h = Game9::with_options(9, 9, 0.0f, 0, 243, true);
    play_all(h, {Move::pass(), place(4, 4)});
    ASSERT_TRUE(h.unmake_move());
    EXPECT_EQ(h.consecutive_passes, 1);
    ASSERT_TRUE(h.make_move(Move::pass()));
    EXPECT_TRUE(h.is_over);
}

// The empty board with Black to move is reached at the start and again after two passes; undoing
// the second pass must keep it, since the start still counts.
TEST(TakeBack, PositionHistoryKeepsEarlierOccurrences) {
    auto g = Game9::with_options(9, 9, 7.5f, 0, 243, true);
    const auto start = *g.position_history;
    play_all(g, {Move::pass(), Move::pass()});
    ASSERT_TRUE(g.unmake_move());
    EXPECT_TRUE(g.position_history->contains(compute_position_hash(g.board, Player::Black)));
    ASSERT_TRUE(g.unmake_move());
    EXPECT_EQ(*g.position_history, start);
}

TEST(TakeBack, EditedPointNeverHoldsBothColours) {
    auto g = Game4::with_options(4, 4, 0, 0, 100, false);
    put(g, Player::White, {{1, 0}});
    put(g, Player::Black, {{2, 0}, {1, 1}});
    // The capture removes White index 1; the edits then put White on 0 and Black on 1.
    ASSERT_TRUE(g.make_move(place(0, 0)));  // captures (1,0)
    g.board.white.set(0);                    // an edit puts White on the played point
    g.board.black.set(1);                    // and Black on the captured point
    // Take-back clears both colours at the played point and writes the captured stone back as
    // White, clearing any Black stone there.
    ASSERT_TRUE(g.unmake_move());
    EXPECT_FALSE(g.board.black.get(0) || g.board.white.get(0));
    EXPECT_TRUE(g.board.white.get(1));
    EXPECT_FALSE(g.board.black.get(1));
}

TEST(LegalMoves, Listing) {
    auto g = Game9::create(9, 9);
    auto moves = g.legal_moves();
    // Moves are listed in index order, so entry 9 is column 0 of row 1. The pass is missing
    // because 0 moves is below the threshold of 40.
    ASSERT_EQ(moves.size(), 81u);
    EXPECT_EQ(moves.front(), place(0, 0));
    EXPECT_EQ(moves[9], place(0, 1));
    EXPECT_EQ(moves.back(), place(8, 8));

    auto over = Game4::with_options(4, 4, 0, 0, 1, false);
    ASSERT_TRUE(over.make_move(Move::pass()));
    EXPECT_TRUE(over.legal_moves().empty());

    auto full = Game4::with_options(4, 4, 0, 10, 100, false);
    // A board filled with Black leaves no placement, so the pass is listed despite its threshold
    // of 10.
    full.board.black = full.geometry.board_mask;
    EXPECT_EQ(full.legal_moves(), std::vector<Move>{Move::pass()});

    auto free_pass = Game4::with_options(4, 4, 0, 0, 100, false);
    EXPECT_EQ(free_pass.legal_moves().back(), Move::pass());
}

TEST(Superko, RepetitionThroughEditedBoards) {
    // Passes are free and superko is on; the same board with White to move is reached
    // once by play and once more by an edit, so White's capture at (1,0) repeats it.
    auto g = Game4::with_options(4, 4, 7.5f, 0, 100, true);
    // After these moves White holds indices 1 and 4 and Black holds 15, with Black to move.
    play_all(g, {place(3, 3), place(0, 1), Move::pass(), place(1, 0)});
    g.board.white.clear(1);
    g.board.black.set(0);
    ASSERT_TRUE(g.make_move(Move::pass()));
    const auto before = g;
    // White's capture at (1,0) would recreate the board reached by White's (1,0) earlier, so it is
    // refused and the game left unchanged.
    EXPECT_FALSE(g.make_move(place(1, 0)));
    EXPECT_EQ(g, before);

    auto off = Game4::with_options(4, 4, 7.5f, 0, 100, false);
    play_all(off, {place(3, 3), place(0, 1), Move::pass(), place(1, 0)});
    off.board.white.clear(1);
    off.board.black.set(0);
    ASSERT_TRUE(off.make_move(Move::pass()));
    EXPECT_TRUE(off.make_move(place(1, 0)));

    // The same stones written by hand were never reached with White to move: legal.
    auto fresh = Game4::with_options(4, 4, 7.5f, 0, 100, true);
    put(fresh, Player::White, {{0, 1}, {1, 0}});
    put(fresh, Player::Black, {{3, 3}});
    ASSERT_TRUE(fresh.make_move(Move::pass()));
    fresh.board.white.clear(1);
    fresh.board.black.set(0);
    EXPECT_TRUE(fresh.make_move(place(1, 0)));
}

TEST(Superko, TakeBackKeepsAPositionReachedEarlier) {
    auto g = Game4::with_options(4, 4, 7.5f, 0, 100, true);
    // The board after move 4 (White 1 and 4, Black 15, Black to move) comes back after move 6.
    // Undoing move 6 removes one occurrence, but the one from move 4 must stay and still block the
    // capture.
    play_all(g, {place(3, 3), place(0, 1), Move::pass(), place(1, 0), Move::pass(), Move::pass()});
    ASSERT_TRUE(g.unmake_move());
    g.board.white.clear(1);
    g.board.black.set(0);
    EXPECT_FALSE(g.is_legal_move(place(1, 0)));
}
