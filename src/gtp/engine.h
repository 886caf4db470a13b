// One engine program joined to a mirror game that follows every move the engine
// accepted. Moves are checked on the mirror before they are sent, so the two never
// silently disagree; an engine move that the mirror refuses is taken back on the
// engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client.h"
#include "dispatch.h"
#include "gtp_error.h"
#include "move.h"
#include "player.h"
#include "score.h"
#include "wait_hooks.h"

namespace quovel {

inline constexpr uint8_t GTP_MIN_BOARD_SIZE = 4;
// The column letters A to Z without I.
inline constexpr uint8_t GTP_MAX_BOARD_SIZE = 25;

struct GtpEngine {
    GtpClient client;
    GameInner game;
    // Set when an engine move that the mirror refused could not be taken back: the two
    // games differ from then on, and every command fails until the engine is shut down.
    bool out_of_step = false;

    // Starts the engine and sends "boardsize", "clear_board" and "komi"; a failed
    // exchange shuts the engine down and is returned. An exchange that the hooks break
    // off kills the engine at once (GtpClient::kill_now) before their exception goes on.
    static GtpResult<GtpEngine> create(std::string program, std::vector<std::string> args, uint8_t size,
                                       float komi, const WaitHooks& hooks = no_wait_hooks);

    // `player` must be the mirror's side to move, and the move legal on the mirror,
    // before anything is sent.
    GtpResult<void> play_as(Player player, Move move, const WaitHooks& hooks = no_wait_hooks);
    // The engine's move for `player`, the mirror's side to move, on a mirror game that
    // is not over; none when it resigns.
    GtpResult<std::optional<Move>> genmove_as(Player player, const WaitHooks& hooks = no_wait_hooks);
    GtpResult<void> undo(const WaitHooks& hooks = no_wait_hooks);
    // A new empty mirror of `size` that keeps the current komi.
    GtpResult<void> clear_board(uint8_t size, const WaitHooks& hooks = no_wait_hooks);
    GtpResult<void> set_komi(float komi, const WaitHooks& hooks = no_wait_hooks);
    // None for any failure of the exchange.
    std::optional<std::string> name(const WaitHooks& hooks = no_wait_hooks);
    std::optional<std::string> version(const WaitHooks& hooks = no_wait_hooks);
    // Passed to the engine as it is; the mirror is never touched.
    GtpResult<std::string> send_command(std::string_view cmd, const std::vector<std::string>& args,
                                        const WaitHooks& hooks = no_wait_hooks);
    // Sends "quit" and shuts the engine down; errors are dropped. When the hooks break a
    // wait off, the engine is killed at once (GtpClient::kill_now) and their exception
    // goes on.
    void quit(const WaitHooks& hooks = no_wait_hooks);

    // The mirror, read without engine traffic.
    Player turn() const;
    bool is_over() const;
    std::vector<Move> legal_moves() const;
    ScorePair score() const;
};

}  // namespace quovel
