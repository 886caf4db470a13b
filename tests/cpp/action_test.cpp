/*
 * Checks the mapping between flat action numbers and moves. Points are numbered row by row as row
 * * width + col, the number equal to the area is the pass, and every larger number gives no move.
 * The tests cover a 9x9 board, zero-sized boards whose only action is the pass at 0, and a round
 * trip over every width and height from 1 to 255.
 */
#include <gtest/gtest.h>

#include <optional>

#include "action.h"
#include "move.h"

using namespace quovel;

TEST(Action, NineByNine) {
    EXPECT_EQ(action_to_move(0, 9, 9), Move::place(0, 0));
    EXPECT_EQ(action_to_move(9, 9, 9), Move::place(0, 1));
    EXPECT_EQ(action_to_move(80, 9, 9), Move::place(8, 8));
    EXPECT_EQ(action_to_move(81, 9, 9), Move::pass());
    EXPECT_EQ(action_to_move(82, 9, 9), std::nullopt);
    // On a 9 wide, 13 high board the last point is 12 * 9 + 8 = 116, so 117 = 9 * 13 is the pass.
    EXPECT_EQ(action_to_move(116, 9, 13), Move::place(8, 12));
    EXPECT_EQ(action_to_move(117, 9, 13), Move::pass());
    EXPECT_EQ(move_to_action(Move::place(10, 0), 9, 9), 10u);
    // Col and row 255 lie past a 255 x 255 board, yet move_to_action still gives row * width + col
    // = 65280.
    EXPECT_EQ(move_to_action(Move::place(255, 255), 255, 255), 255u * 255 + 255);
}

TEST(Action, ZeroSizeHasOnlyThePass) {
    for (unsigned other = 0; other < 256; ++other) {
        // With either side zero the area is zero, so action 0 is already the pass and action 1 is
        // past it, whatever the other side is.
        EXPECT_EQ(action_to_move(0, 0, uint8_t(other)), Move::pass());
        EXPECT_EQ(action_to_move(0, uint8_t(other), 0), Move::pass());
        EXPECT_EQ(action_to_move(1, 0, uint8_t(other)), std::nullopt);
        EXPECT_EQ(action_to_move(1, uint8_t(other), 0), std::nullopt);
    }
}

// Every action of every size up to 64 x 64, and for every size up to 255 x 255 the
// actions at the ends of each row and around the pass.
TEST(Action, RoundTrip) {
    for (unsigned w = 1; w < 256; ++w) {
        for (unsigned h = 1; h < 256; ++h) {
            // Kept in 64 bits, matching the action type that is also fed UINT64_MAX below.
            const uint64_t area = uint64_t(w) * h;
            auto check = [&](uint64_t action) {
                const auto move = action_to_move(action, uint8_t(w), uint8_t(h));
                ASSERT_TRUE(move.has_value()) << w << "x" << h << " " << action;
                ASSERT_EQ(move_to_action(*move, uint8_t(w), uint8_t(h)), action) << w << "x" << h;
                // Only actions below the area are points; the action equal to the area is the
                // pass, whose stored position is not checked.
                if (action < area) {
                    ASSERT_LT(move->position.col, w);
                    ASSERT_LT(move->position.row, h);
                }
            };
            // Boards up to 64 x 64 are checked at every action; larger ones only at each row's
            // first and last action and at the pass, which keeps the 255 x 255 sweep bounded.
            if (w <= 64 && h <= 64) {
                for (uint64_t action = 0; action <= area; ++action) check(action);
            } else {
                for (uint64_t row_start = 0; row_start < area; row_start += w) {
                    check(row_start);
                    check(row_start + w - 1);
                }
                check(area);
            }
            // One past the pass and the largest 64-bit value both give no move.
            ASSERT_EQ(action_to_move(area + 1, uint8_t(w), uint8_t(h)), std::nullopt);
            ASSERT_EQ(action_to_move(UINT64_MAX, uint8_t(w), uint8_t(h)), std::nullopt);
        }
    }
}
