/*
 * Pairs a GtpClient with a mirror game and keeps the two in the same position. Each move is
 * checked on the mirror, sent to the engine, and applied to the mirror only after the engine
 * accepts it. A genmove answer is parsed and replayed on the mirror; if the mirror refuses it,
 * "undo" is sent, and a failed undo leaves out_of_step set for good. Queries such as turn and
 * score read only the mirror, through std::visit over the GameInner variant.
 */
#include "engine.h"

#include <utility>
#include <variant>

#include "vertex.h"

namespace quovel {
namespace {

constexpr uint16_t MIRROR_MAX_MOVES = 65535;

GameInner new_mirror(uint8_t size, float komi) {
    return make_game_inner_with_options(size, size, komi, 0, MIRROR_MAX_MOVES, true);
}

GtpError out_of_step_error() {
    return GtpError{GtpError::Protocol{
        "engine is out of step with the local game: an engine move that the local game refused could not be "
        "undone; it must be shut down"}};
}

GtpError invalid_move(std::string text) { return GtpError{GtpError::InvalidMove{std::move(text)}}; }

// Both games must agree on whose move it is, or the engine would play one colour and
// the mirror the other.
std::optional<GtpError> check_side_to_move(Player player, Player turn) {
    // Only the colours are compared, through is_black.
    if (is_black(player) == is_black(turn)) return std::nullopt;
    return GtpError{GtpError::InvalidColor{std::string(color_name(player)) + " is not the side to move (" +
                                           std::string(color_name(turn)) + " is)"}};
}

// An ASCII lower-casing is enough: no other character lower-cases into the letters of
// "pass" or "resign".
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    // For example, "PASS" matches "pass", and "pas" fails at once on its length.
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// The mirror's game of its word count: `f` takes a Game<NW>.
template <typename Inner, typename F>
decltype(auto) on_mirror(Inner& game, F&& f) {
    // Every alternative's call must return the same type for std::visit to compile.
    return std::visit(std::forward<F>(f), game);
}

}  // namespace

GtpResult<GtpEngine> GtpEngine::create(std::string program, std::vector<std::string> args, uint8_t size,
                                       float komi, const WaitHooks& hooks) {
    // Checked before any process is started, so an unsupported size starts no engine.
    if (size < GTP_MIN_BOARD_SIZE || size > GTP_MAX_BOARD_SIZE)
        return GtpError{GtpError::UnsupportedBoardSize{size}};
    GtpResult<GtpClient> started = GtpClient::create(std::move(program), std::move(args));
    if (!started) return std::move(started).error();
    GtpClient client = std::move(started).value();
    GtpResult<void> komi_set;
    try {
        // Each command is sent only if the one before it succeeded; the first failure is carried
        // on into komi_set.
        GtpResult<std::string> answer = client.send_command("boardsize", {std::to_string(unsigned(size))}, hooks);
        if (answer) answer = client.send_command("clear_board", {}, hooks);
        komi_set = answer ? client.komi(komi, hooks) : GtpResult<void>(std::move(answer).error());
    } catch (...) {
        // Broken off by the hooks: the engine being started is not waited for.
        client.kill_now(hooks);
        throw;
    }
    // A plain failed exchange gets the polite shutdown, whose waits the hooks may still break off.
    if (!komi_set) {
        client.shutdown(hooks);
        return std::move(komi_set).error();
    }
    // The mirror starts empty, with the size and komi just sent to the engine.
    return GtpEngine{std::move(client), new_mirror(size, komi)};
}

GtpResult<void> GtpEngine::play_as(Player player, Move move, const WaitHooks& hooks) {
    if (out_of_step) return out_of_step_error();
    if (auto error = check_side_to_move(player, turn())) return std::move(*error);
    const auto rejected = [&] { return invalid_move("local game rejected move: " + to_string(move)); };
    // An illegal move is refused before anything reaches the engine.
    if (!on_mirror(game, [&](const auto& g) { return g.is_legal_move(move); })) return rejected();
    GtpResult<std::string> answer =
        client.send_command("play", {std::string(color_name(player)), format_vertex(move)}, hooks);
    if (!answer) return std::move(answer).error();
    // The mirror takes the move only after the engine accepted it, so an engine error leaves both
    // games unchanged.
    if (!on_mirror(game, [&](auto& g) { return g.make_move(move); })) return rejected();
    return {};
}

GtpResult<std::optional<Move>> GtpEngine::genmove_as(Player player, const WaitHooks& hooks) {
    if (out_of_step) return out_of_step_error();
    // The engine would play on, and the mirror would refuse whatever it played.
    if (is_over()) return GtpError{GtpError::InvalidMove{"the local game is over"}};
    if (auto error = check_side_to_move(player, turn())) return std::move(*error);
    GtpResult<std::string> answer = client.send_command("genmove", {std::string(color_name(player))}, hooks);
    if (!answer) return std::move(answer).error();
    const std::string_view text = answer.value();  // parse_answer trims it
    Move move = Move::pass();
    // Matching ignores case, so "Resign" also gives the empty result; the mirror is not changed.
    if (equals_ignoring_case(text, "resign")) return std::optional<Move>();
    // Anything other than pass or resign must parse as a vertex; a parse error is returned and the
    // mirror is untouched.
    if (!equals_ignoring_case(text, "pass")) {
        GtpResult<Move> vertex = parse_vertex(text);
        if (!vertex) return std::move(vertex).error();
        move = vertex.value();
    }
    if (on_mirror(game, [&](auto& g) { return g.make_move(move); })) return std::optional<Move>(move);

    // The engine has played a move the mirror refuses: take it back there. Until the
    // undo is known to have worked the two games may differ.
    std::string rejected = "local game rejected engine move: " + to_string(move);
    // Set before the undo is sent, so an exception from the hooks during the undo leaves the flag
    // set.
    out_of_step = true;
    GtpResult<std::string> undone = client.send_command("undo", {}, hooks);
    if (!undone) {
        return invalid_move(rejected + "; undo on the engine failed (" + to_string(undone.error()) +
                            "); the engine is out of step until it is shut down");
    }
    // The mirror never took the move, so once the engine's undo succeeds the two games agree
    // again.
    out_of_step = false;
    return invalid_move(std::move(rejected));
}

GtpResult<void> GtpEngine::undo(const WaitHooks& hooks) {
    if (out_of_step) return out_of_step_error();
    GtpResult<std::string> answer = client.send_command("undo", {}, hooks);
    if (!answer) return std::move(answer).error();
    // The mirror is unmade only after the engine confirmed its undo.
    on_mirror(game, [](auto& g) { g.unmake_move(); });
    return {};
}

GtpResult<void> GtpEngine::clear_board(uint8_t size, const WaitHooks& hooks) {
    if (out_of_step) return out_of_step_error();
    GtpResult<std::string> answer = client.send_command("clear_board", {}, hooks);
    if (!answer) return std::move(answer).error();
    // The komi comes from the old mirror; only the size may change.
    const float komi = on_mirror(game, [](const auto& g) { return g.komi; });
    game = new_mirror(size, komi);
    return {};
}

GtpResult<void> GtpEngine::set_komi(float komi, const WaitHooks& hooks) {
    if (out_of_step) return out_of_step_error();
    // The mirror's komi changes only after the engine accepted the new one.
    GtpResult<void> sent = client.komi(komi, hooks);
    if (!sent) return sent;
    on_mirror(game, [&](auto& g) { g.komi = komi; });
    return {};
}

std::optional<std::string> GtpEngine::name(const WaitHooks& hooks) {
    // Going through this struct's send_command means an out-of-step engine gives none here.
    GtpResult<std::string> answer = send_command("name", {}, hooks);
    if (!answer) return std::nullopt;
    return std::move(answer).value();
}

std::optional<std::string> GtpEngine::version(const WaitHooks& hooks) {
    GtpResult<std::string> answer = send_command("version", {}, hooks);
    if (!answer) return std::nullopt;
    return std::move(answer).value();
}

GtpResult<std::string> GtpEngine::send_command(std::string_view cmd, const std::vector<std::string>& args,
                                               const WaitHooks& hooks) {
    // This is the engine-level flag; client.send_command still checks the client's own
    // out_of_step.
    if (out_of_step) return out_of_step_error();
    return client.send_command(cmd, args, hooks);
}

void GtpEngine::quit(const WaitHooks& hooks) {
    try {
        (void)client.send_command("quit", {}, hooks);
    } catch (...) {
        // Broken off by the hooks: politeness ends there.
        client.kill_now(hooks);
        throw;
    }
    client.shutdown(hooks);
}

Player GtpEngine::turn() const {
    return on_mirror(game, [](const auto& g) { return g.turn; });
}

bool GtpEngine::is_over() const {
    return on_mirror(game, [](const auto& g) { return g.is_over; });
}

std::vector<Move> GtpEngine::legal_moves() const {
    return on_mirror(game, [](const auto& g) { return g.legal_moves(); });
}

ScorePair GtpEngine::score() const {
    return on_mirror(game, [](const auto& g) { return g.score(); });
}

}  // namespace quovel
