/*
 * Checks the Python-facing content hashes of games and moves against byte streams fed to
 * ZeroKeyHasher. It also checks that the state hash follows the recent move records while the
 * transposition hash depends on the position alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "python/content_hash.h"
#include "siphash.h"

using namespace quovel;

namespace {

std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> out;
    // Reads two hex digits per byte; a trailing odd digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

uint64_t hash_bytes(const std::vector<uint8_t>& bytes) {
    ZeroKeyHasher h;
    h.write(bytes);
    return h.finish();
}

}  // namespace

// The state stream of a fresh 9x9 game written out byte by byte.
TEST(ContentHash, StateStreamOfFreshGame) {
    const std::string zeros16(32, '0');
    const std::string stream = "0200000000000000" + zeros16 + "0200000000000000" + zeros16 + "0909" + "01" +
                               "0000000000000000" + "0000000000000000" + "00" + "0000000000000000" + "00" +
                               "0000000000000000" + "0000f040" + "2800" + "f300" + "01" + "0100000000000000" +
                               "7c048c6adbd05dfc";
    const auto bytes = from_hex(stream);
    // Checking the byte length first means a mistyped segment fails here, not as an unexplained
    // hash mismatch.
    ASSERT_EQ(bytes.size(), 110u);
    const auto game = Game<2>::create(9, 9);
    EXPECT_EQ(python::state_hash(game), hash_bytes(bytes));
    // Pinned to a fixed value as well, so a change that alters the stream writer and the expected
    // stream together still fails.
    EXPECT_EQ(python::state_hash(game), 0xcd4b6ebd4edc3d9cULL);
    EXPECT_EQ(python::transposition_hash(game), 0x6aa1fab5e19ea478ULL);
}

TEST(ContentHash, MoveStream) {
    // Each move hash equals the hash of its expected byte stream written out by hand.
    EXPECT_EQ(python::move_hash(Move::pass()), hash_bytes(from_hex("0100000000000000")));
    EXPECT_EQ(python::move_hash(Move::place(3, 4)), hash_bytes(from_hex("00000000000000000304")));
    // A pass's stored point is never written.
    EXPECT_EQ(python::move_hash(Move{MoveKind::Pass, Position{5, 6}}), python::move_hash(Move::pass()));
}

// Item 4 holds at most the last five records; older moves reach the state hash only
// through the move count and the position hashes.
TEST(ContentHash, RecentRecordsWindow) {
    auto play = [](std::vector<Move> moves) {
        // Every call starts a fresh game, so a and b are played from the same start.
        auto game = Game<2>::with_options(9, 9, 7.5f, 40, 243, false);
        for (const Move& m : moves) EXPECT_TRUE(game.make_move(m));
        return game;
    };
    const std::vector<Move> tail = {Move::place(7, 7), Move::place(2, 2), Move::place(6, 6), Move::place(3, 3),
                                    Move::place(5, 5)};
    std::vector<Move> a = {Move::place(0, 0), Move::place(8, 8), Move::place(1, 1)};
    std::vector<Move> b = {Move::place(1, 1), Move::place(8, 8), Move::place(0, 0)};
    // a and b place the same three stones of the same colours in a different order. The state hash
    // sees the order through the move records, while the transposition hash depends only on the
    // position.
    EXPECT_NE(python::state_hash(play(a)), python::state_hash(play(b)));
    EXPECT_EQ(python::transposition_hash(play(a)), python::transposition_hash(play(b)));
    a.insert(a.end(), tail.begin(), tail.end());
    b.insert(b.end(), tail.begin(), tail.end());
    // Five more moves push the three differing records out of the five-record window, so the state
    // hashes agree again.
    EXPECT_EQ(python::state_hash(play(a)), python::state_hash(play(b)));
}
