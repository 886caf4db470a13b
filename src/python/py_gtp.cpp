/*
 * Binds a GTP engine program to the Python class GtpEngine. Every method except construct and quit
 * first passes through running(), which raises once quit() has emptied the object or when the
 * object is a forked child's copy. Each method then makes one call on the GtpEngine, and calls
 * that wait on the engine are wrapped in an EngineWait whose hooks are passed along. A failed
 * GtpResult becomes a Python exception through gtp_err_to_py, reached by value_or_raise or
 * raise_on_error. Players arrive as 1 for Black and -1 for White and are checked before use.
 */
#include "py_gtp.h"

#include <string>
#include <utility>
#include <vector>

#include "gtp_error_to_py.h"
#include "method.h"
#include "py_move.h"

namespace quovel::python {
namespace {

// These are the constructor's defaults when size or komi is left out, and they must match the
// signature in the Py_tp_doc slot below.
constexpr uint8_t default_size = 19;
constexpr double default_komi = 7.5;

// The result is moved out, so the error can be handed to gtp_err_to_py without a copy; value is
// read only after that branch.
template <typename T>
T value_or_raise(GtpResult<T> result) {
    if (!result) gtp_err_to_py(std::move(result).error());
    return std::move(result).value();
}

void raise_on_error(GtpResult<void> result) {
    if (!result) gtp_err_to_py(std::move(result).error());
}

// This is a template so that const methods get a const GtpEngine& and mutating methods get a
// mutable one from the same checks.
template <typename Self>
auto& running(Self& self) {
    if (!self.engine) raise(PyExc_RuntimeError, "GTP engine has been shut down");
    // A forked child's copy: the engine, its pipes and its reader belong to the parent.
    if (auto foreign = self.engine->client.foreign_process_error()) gtp_err_to_py(std::move(*foreign));
    return *self.engine;
}

// Accepts only 1 and -1, which convert directly to Player; any other value raises RuntimeError.
Player checked_player(int8_t player) {
    if (player != 1 && player != -1) raise(PyExc_RuntimeError, "Invalid player value");
    return Player(player);
}

// An empty WithDefault means the caller left the argument out: args then becomes an empty list,
// size becomes 19 and komi becomes 7.5. The side goes to the engine and is also kept in the Python
// object for clear_board and size().
PyGtpEngine construct(std::string program, WithDefault<std::vector<std::string>> args, WithDefault<uint8_t> size,
                      WithDefault<double> komi) {
    const uint8_t side = size.given.value_or(default_size);
    // The EngineWait is made before create, so the hooks that create receives stay alive for the
    // whole call.
    EngineWait wait;
    GtpEngine engine = value_or_raise(GtpEngine::create(std::move(program), args.given.value_or(std::vector<std::string>{}),
                                                        side, to_float32(komi.given.value_or(default_komi)),
                                                        wait.hooks()));
    return PyGtpEngine(std::move(engine), side);
}

void play(PyGtpEngine& self, const PyMove& m) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    // The colour comes from the engine's own turn, so play is play_as for whoever is to move.
    raise_on_error(engine.play_as(engine.turn(), m.inner, wait.hooks()));
}

// The player is checked before running(), so a bad value raises ValueError-free RuntimeError even
// after quit().
void play_as(PyGtpEngine& self, int8_t player, const PyMove& m) {
    const Player colour = checked_player(player);
    EngineWait wait;
    raise_on_error(running(self).play_as(colour, m.inner, wait.hooks()));
}

// This is shared by genmove and genmove_as. An empty move from the engine becomes None.
std::optional<PyMove> genmove_for(GtpEngine& engine, Player player) {
    EngineWait wait;
    const std::optional<Move> move = value_or_raise(engine.genmove_as(player, wait.hooks()));
    if (!move) return std::nullopt;
    return PyMove{*move};
}

std::optional<PyMove> genmove(PyGtpEngine& self) {
    GtpEngine& engine = running(self);
    return genmove_for(engine, engine.turn());
}

std::optional<PyMove> genmove_as(PyGtpEngine& self, int8_t player) {
    const Player colour = checked_player(player);
    return genmove_for(running(self), colour);
}

void undo(PyGtpEngine& self) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    raise_on_error(engine.undo(wait.hooks()));
}

void clear_board(PyGtpEngine& self) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    // Resends the size given at construction, so clearing never changes the board's dimensions.
    raise_on_error(engine.clear_board(self.size, wait.hooks()));
}

void set_komi(PyGtpEngine& self, double komi) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    // Komi is narrowed to float through to_float32, as in the constructor.
    raise_on_error(engine.set_komi(to_float32(komi), wait.hooks()));
}

// This and the three readers below take no hooks, so no EngineWait is made; the int8_t cast gives
// back the 1 or -1 the Player was built from.
int8_t turn(const PyGtpEngine& self) { return int8_t(running(self).turn()); }

bool is_over(const PyGtpEngine& self) { return running(self).is_over(); }

std::vector<PyMove> legal_moves(const PyGtpEngine& self) {
    const std::vector<Move> moves = running(self).legal_moves();
    std::vector<PyMove> result;
    result.reserve(moves.size());
    for (const Move& move : moves) result.push_back({move});
    return result;
}

// Black's score comes first in the returned pair.
std::pair<float, float> score(const PyGtpEngine& self) {
    const ScorePair pair = running(self).score();
    return {pair.black_score, pair.white_score};
}

// running() is called only for its checks, so size() raises after quit() like the other methods.
uint8_t size(const PyGtpEngine& self) {
    running(self);
    return self.size;
}

std::optional<std::string> engine_name(PyGtpEngine& self) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    return engine.name(wait.hooks());
}

std::optional<std::string> engine_version(PyGtpEngine& self) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    return engine.version(wait.hooks());
}

// cmd and args are passed through unchanged. The engine's response string is returned, and a
// failed result raises.
std::string send_command(PyGtpEngine& self, std::string cmd, std::vector<std::string> args) {
    GtpEngine& engine = running(self);
    EngineWait wait;
    return value_or_raise(engine.send_command(cmd, args, wait.hooks()));
}

// The engine leaves the object first, so a second quit() finds nothing to do.
void quit(PyGtpEngine& self) {
    // Because the engine is taken out before quit runs, the object stays shut down whatever quit
    // does, and the destructor later finds nothing to end.
    std::optional<GtpEngine> engine = std::exchange(self.engine, std::nullopt);
    if (!engine) return;
    EngineWait wait;
    engine->quit(wait.hooks());
}

constexpr Params<4> new_params{"GtpEngine.__new__()", {"program", "args", "size", "komi"}, 1};
constexpr Params<1> play_params{"GtpEngine.play()", {"m"}};
constexpr Params<2> play_as_params{"GtpEngine.play_as()", {"player", "m"}};
constexpr Params<1> genmove_as_params{"GtpEngine.genmove_as()", {"player"}};
constexpr Params<1> set_komi_params{"GtpEngine.set_komi()", {"komi"}};
constexpr Params<2> send_command_params{"GtpEngine.send_command()", {"cmd", "args"}};

PyMethodDef methods[] = {
    instance_method<&play, play_params>("play", "play($self, m)\n--\n\nPlay a move for the current turn's player."),
    instance_method<&play_as, play_as_params>(
        "play_as", "play_as($self, player, m)\n--\n\nPlay a move as a specific player (1=Black, -1=White)."),
    instance_method<&genmove>(
        "genmove",
        "genmove($self)\n--\n\nAsk the engine to generate a move. Returns a PyMove, or None if the engine resigns."),
    instance_method<&genmove_as, genmove_as_params>(
        "genmove_as", "genmove_as($self, player)\n--\n\nAsk the engine to generate a move as a specific player."),
    instance_method<&undo>("undo", "undo($self)\n--\n\nUndo the last move."),
    instance_method<&clear_board>("clear_board", "clear_board($self)\n--\n\nClear the board."),
    instance_method<&set_komi, set_komi_params>("set_komi", "set_komi($self, komi)\n--\n\nSet komi."),
    instance_method<&turn>("turn", "turn($self)\n--\n\nGet the current turn (1=Black, -1=White)."),
    instance_method<&is_over>("is_over", "is_over($self)\n--\n\nCheck if the game is over."),
    instance_method<&legal_moves>("legal_moves", "legal_moves($self)\n--\n\nGet legal moves."),
    instance_method<&score>("score", "score($self)\n--\n\nGet the score as (black_score, white_score)."),
    instance_method<&size>("size", "size($self)\n--\n\nGet the board size."),
    instance_method<&engine_name>(
        "engine_name", "engine_name($self)\n--\n\nGet the engine's name, or None if the engine doesn't support it."),
    instance_method<&engine_version>(
        "engine_version",
        "engine_version($self)\n--\n\nGet the engine's version, or None if the engine doesn't support it."),
    instance_method<&send_command, send_command_params>(
        "send_command", "send_command($self, cmd, args)\n--\n\nSend a raw GTP command. Returns the response string."),
    instance_method<&quit>("quit", "quit($self)\n--\n\nShut down the engine process."),
    end_of_methods,
};

// Of the three classes here, only GtpEngine has a Py_tp_new slot, so Python code constructs it
// through construct with new_params.
PyType_Slot slots[] = {
    {Py_tp_doc, const_cast<char*>("GtpEngine(program, args=..., size=19, komi=7.5)\n--\n\n")},
    {Py_tp_new, reinterpret_cast<void*>(constructor_entry<&construct, new_params>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<PyGtpEngine>)},
    {Py_tp_methods, methods},
    {0, nullptr},
};

}  // namespace

// Every new object starts with a running engine, which is moved into the optional.
PyGtpEngine::PyGtpEngine(GtpEngine running, uint8_t side) : engine(std::move(running)), size(side) {}

// However the value goes (the last reference dropped, or an object that could not be
// made), a running engine ends like any other call waits: with the lock let go, so an
// engine slow to quit does not stall the other threads. A drop cannot raise: signals
// wait until it is over.
PyGtpEngine::~PyGtpEngine() {
    // An engine already taken by quit() is skipped.
    if (!engine) return;
    EngineWait wait(EngineWait::Signals::Defer);
    engine->client.shutdown(wait.hooks());
}

PyTypeObject* PyGtpEngine::type_object() {
    return make_type<PyGtpEngine>({"GtpEngine", "builtins.GtpEngine", sizeof(Object<PyGtpEngine>), slots, true});
}

}  // namespace quovel::python
