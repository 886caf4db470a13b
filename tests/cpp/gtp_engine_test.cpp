// The engine mirror against GNU Go: self-play in which every engine move is accepted by
// the mirror, whose stones stay those that GNU Go lists.
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "gtp/engine.h"
#include "gtp/vertex.h"
#include "gtp_test_support.h"

namespace quovel {
namespace {

using Stones = std::set<std::pair<unsigned, unsigned>>;

// Each test here also fails if a child process, a thread or an open descriptor outlives it, as
// GtpLeakCheck checks in TearDown.
class GtpEngineTest : public testing::GtpLeakCheck {};

// Level 0 and seed 7 fix GNU Go's play, so each run at one board size replays the same game.
GtpEngine start_gnugo(uint8_t size) {
    GtpResult<GtpEngine> engine =
        GtpEngine::create("gnugo", {"--mode", "gtp", "--level", "0", "--seed", "7"}, size, 7.5f);
    if (!engine) ADD_FAILURE() << to_string(engine.error()) << " (GNU Go must be on the PATH)";
    return std::move(engine).value();
}

// Splits the list_stones answer on white space and turns each vertex into a (col, row) pair. A
// word that does not parse fails the test and is left out of the set, so the set holds only
// readable vertices.
Stones engine_stones(GtpEngine& engine, const char* colour) {
    const GtpResult<std::string> listed = engine.send_command("list_stones", {colour});
    EXPECT_TRUE(listed) << to_string(listed.error());
    Stones stones;
    std::istringstream words(listed ? listed.value() : "");
    for (std::string word; words >> word;) {
        const GtpResult<Move> vertex = parse_vertex(word);
        EXPECT_TRUE(vertex) << word;
        if (vertex) stones.insert({vertex.value().position.col, vertex.value().position.row});
    }
    return stones;
}

// The generic lambda serves whichever game type the variant holds. It reads the chosen colour's
// bitboard through stone_positions with the board width, giving (col, row) pairs in the same form
// as engine_stones.
Stones mirror_stones(const GtpEngine& engine, Player player) {
    return std::visit(
        [&](const auto& game) {
            Stones stones;
            const auto& bits = is_black(player) ? game.board.black : game.board.white;
            for (const Position p : stone_positions(bits, game.board.width)) stones.insert({p.col, p.row});
            return stones;
        },
        engine.game);
}

void self_play(uint8_t size, unsigned max_moves) {
    GtpEngine engine = start_gnugo(size);
    unsigned moves = 0;
    // Both colours are compared after every move, so the mirror's captures must match GNU Go's on
    // the same move.
    for (; moves < max_moves && !engine.is_over(); ++moves) {
        const Player mover = engine.turn();
        const GtpResult<std::optional<Move>> move = engine.genmove_as(mover);
        ASSERT_TRUE(move) << "move " << moves << ": " << to_string(move.error());
        if (!move.value()) break;  // resigned
        // The turn must have passed to the other player, which shows genmove_as also played the
        // move on the mirror.
        ASSERT_NE(engine.turn(), mover);
        ASSERT_EQ(mirror_stones(engine, Player::Black), engine_stones(engine, "black")) << "after move " << moves;
        ASSERT_EQ(mirror_stones(engine, Player::White), engine_stones(engine, "white")) << "after move " << moves;
    }
    // More than 20 moves shows the comparisons ran over a real game, not one that ended almost at
    // once.
    EXPECT_GT(moves, 20u);
    engine.quit();
}

TEST_F(GtpEngineTest, SelfPlay9x9FollowsGnuGo) { self_play(9, 200); }

TEST_F(GtpEngineTest, SelfPlay13x13FollowsGnuGo) { self_play(13, 120); }

}  // namespace
}  // namespace quovel
