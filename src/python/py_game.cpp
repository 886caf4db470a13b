/*
 * Defines the Game class. Each Python method is a plain function over PyGame, whose inner variant
 * holds a game of one word count, and on_game or std::visit hands the concrete game to a lambda.
 * Reading methods copy out fields, while move, reward and encoding methods come from game_moves
 * and game_encode. Construction goes through make_game_inner and its options form. The Params and
 * methods tables give the Python names and signatures, and type_object makes the class once per
 * process through make_type.
 */
#include "py_game.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "board_points.h"
#include "content_hash.h"
#include "method.h"
#include "py_board.h"
#include "py_game_encode.h"
#include "py_game_moves.h"
#include "py_game_outcome.h"
#include "validate.h"

namespace quovel::python {
namespace {

// Komi is stored in 32 bits. Beyond the largest float a value rounds to an infinity,
// spelled out so that no conversion is left to the compiler's choice.
float to_float32(double value) {
    // This value lies midway between the largest float and 2^128. Under round-to-nearest, values
    // at or above it round to infinity, so cutting here matches the usual rounding while keeping
    // the conversion in range.
    constexpr double overflow = 0x1.ffffffp127;  // halfway from the largest float to 2^128
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    // Anything left rounds to at most the largest float; a NaN fails both tests and converts to
    // NaN.
    return float(value);
}

template <typename F>
decltype(auto) on_game(const PyGame& self, F&& f) {
    // std::visit needs the lambda to return one type for every game alternative.
    return std::visit(std::forward<F>(f), self.inner);
}

PyGame construct(uint64_t width, uint64_t height) {
    // The size is checked before any game is built.
    const BoardSize size = validate_dimensions(width, height);
    return {make_game_inner(size.width, size.height)};
}

// Every argument is converted before the size is checked; the limits keep their low
// 16 bits and nothing else is range-tested.
PyGame with_options(uint64_t width, uint64_t height, double komi, uint64_t min_moves_before_pass_possible,
                    uint64_t max_moves, bool superko) {
    const BoardSize size = validate_dimensions(width, height);
    // The limits wrap to 16 bits: 70000 becomes 4464 and 65536 becomes 0.
    return {make_game_inner_with_options(size.width, size.height, to_float32(komi),
                                         uint16_t(min_moves_before_pass_possible), uint16_t(max_moves), superko)};
}

// Makes a 19 by 19 game with make_game_inner's settings, without going through validation.
PyGame standard() { return {make_game_inner(19, 19)}; }

float komi(const PyGame& self) {
    // Komi is held as a float, so a double given to with_options may come back rounded.
    return on_game(self, [](const auto& game) { return game.komi; });
}

uint16_t min_moves_before_pass_possible(const PyGame& self) {
    return on_game(self, [](const auto& game) { return game.min_moves_before_pass_possible; });
}

uint16_t max_moves(const PyGame& self) {
    return on_game(self, [](const auto& game) { return game.max_moves; });
}

uint64_t move_count(const PyGame& self) {
    return on_game(self, [](const auto& game) { return uint64_t(game.history.size()); });
}

std::pair<float, float> score(const PyGame& self) {
    return on_game(self, [](const auto& game) {
        const ScorePair pair = game.score();
        // Returned as a (black, white) tuple.
        return std::pair{pair.black_score, pair.white_score};
    });
}

uint8_t width(const PyGame& self) {
    return on_game(self, [](const auto& game) { return game.board.width; });
}

uint8_t height(const PyGame& self) {
    return on_game(self, [](const auto& game) { return game.board.height; });
}

std::optional<int8_t> get_piece(const PyGame& self, uint64_t col, uint64_t row) {
    return on_game(self, [&](const auto& game) { return piece_at(game.board, col, row); });
}

// Edits the stones only: history, turn, ko point and position history stay as they are.
void set_piece(PyGame& self, uint64_t col, uint64_t row, std::optional<int8_t> piece) {
    // std::visit is called directly because on_game takes only a const game.
    std::visit([&](auto& game) { put_piece(game.board, col, row, piece); }, self.inner);
}

int8_t turn(const PyGame& self) {
    // Player is converted to int8_t, the same form as the module's BLACK and WHITE constants, so
    // the result compares equal to them.
    return on_game(self, [](const auto& game) { return int8_t(game.turn); });
}

bool is_over(const PyGame& self) {
    return on_game(self, [](const auto& game) { return game.is_over; });
}

uint64_t total_actions(const PyGame& self) {
    // One more than the number of points, computed in 64 bits: a 19 by 19 game gives 362.
    return on_game(self, [](const auto& game) { return uint64_t(game.board.width) * game.board.height + 1; });
}

std::pair<uint8_t, uint8_t> board_shape(const PyGame& self) {
    // Height comes first, in the row-major order of an array shape.
    return on_game(self, [](const auto& game) { return std::pair{game.board.height, game.board.width}; });
}

std::optional<PyGameOutcome> outcome(const PyGame& self) {
    // The game's OptionalOutcome is read whole, then tested with has_outcome before outcome_of
    // unwraps it.
    const OptionalOutcome value = on_game(self, [](const auto& game) { return game.outcome; });
    // A game with no outcome yields None.
    if (!has_outcome(value)) return std::nullopt;
    return PyGameOutcome{outcome_of(value)};
}

PyBoard board(const PyGame& self) {
    // The Board is built from the game's board, so its word count is the game's.
    return on_game(self, [](const auto& game) { return PyBoard{game.board}; });
}

bool superko(const PyGame& self) {
    return on_game(self, [](const auto& game) { return game.superko; });
}

std::optional<std::pair<uint8_t, uint8_t>> ko_point(const PyGame& self) {
    return on_game(self, [](const auto& game) -> std::optional<std::pair<uint8_t, uint8_t>> {
        // Yields None when there is no ko point, and otherwise (col, row).
        if (!game.ko_point) return std::nullopt;
        return std::pair{game.ko_point->col, game.ko_point->row};
    });
}

PyGame clone(const PyGame& self) {
    // The copy comes from the game's own clone(), wrapped in a new PyGame.
    return on_game(self, [](const auto& game) { return PyGame{game.clone()}; });
}

uint64_t state_hash(const PyGame& self) {
    // The python:: prefix names the hash over the concrete game. This function takes PyGame, so
    // overload resolution picks the other one.
    return on_game(self, [](const auto& game) { return python::state_hash(game); });
}

uint64_t transposition_hash(const PyGame& self) {
    // As with state_hash, the qualified name picks the overload for the concrete game.
    return on_game(self, [](const auto& game) { return python::transposition_hash(game); });
}

uint64_t hash(const PyGame& self) {
    // hash(game) reaches this through hash_entry in the slots table.
    return on_game(self, [](const auto& game) { return game_hash(game); });
}

// Lowercase, as the str and repr text uses it.
const char* true_false(bool value) { return value ? "true" : "false"; }

std::string str(const PyGame& self) {
    return on_game(self, [](const auto& game) {
        // The header line is followed by the board's drawing on the next lines.
        return "Game(turn: " + to_string(game.turn) + ", is_over: " + true_false(game.is_over) +
               ", outcome: " + debug_string(game.outcome) + ")\n" + to_string(game.board);
    });
}

std::string repr(const PyGame& self) {
    // Shows size, turn, over and superko on one line, without the board.
    return on_game(self, [](const auto& game) {
        return "Game(width=" + std::to_string(game.board.width) + ", height=" + std::to_string(game.board.height) +
               ", turn=" + debug_string(game.turn) + ", over=" + true_false(game.is_over) +
               ", superko=" + true_false(game.superko) + ")";
    });
}

// Each Params gives the method's display name and its parameter names in call order.
constexpr Params<2> new_params{"Game.__new__()", {"width", "height"}};
constexpr Params<6> with_options_params{
    "Game.with_options()",
    {"width", "height", "komi", "min_moves_before_pass_possible", "max_moves", "superko"}};
constexpr Params<2> get_piece_params{"Game.get_piece()", {"col", "row"}};
constexpr Params<3> set_piece_params{"Game.set_piece()", {"col", "row", "piece"}};
constexpr Params<1> apply_action_params{"Game.apply_action()", {"action"}};
constexpr Params<1> decode_action_params{"Game.decode_action()", {"action"}};
constexpr Params<1> perspective_params{"Game.reward_from_perspective()", {"perspective"}};
// The keyword is move_, as the signatures below spell it.
constexpr Params<1> is_legal_move_params{"Game.is_legal_move()", {"move_"}};
constexpr Params<1> make_move_params{"Game.make_move()", {"move_"}};

// Each docstring begins with a name(...)\n--\n\n line, which CPython reads as __text_signature__;
// $self marks the bound receiver.
PyMethodDef methods[] = {
    static_method<&with_options, with_options_params>(
        "with_options",
        "with_options(width, height, komi, min_moves_before_pass_possible, max_moves, superko)\n--\n\n"),
    static_method<&standard>("standard", "standard()\n--\n\n"),
    instance_method<&komi>("komi", "komi($self)\n--\n\n"),
    instance_method<&min_moves_before_pass_possible>("min_moves_before_pass_possible",
                                                     "min_moves_before_pass_possible($self)\n--\n\n"),
    instance_method<&max_moves>("max_moves", "max_moves($self)\n--\n\n"),
    instance_method<&move_count>("move_count", "move_count($self)\n--\n\n"),
    instance_method<&score>("score", "score($self)\n--\n\n"),
    instance_method<&width>("width", "width($self)\n--\n\n"),
    instance_method<&height>("height", "height($self)\n--\n\n"),
    instance_method<&get_piece, get_piece_params>("get_piece", "get_piece($self, col, row)\n--\n\n"),
    instance_method<&set_piece, set_piece_params>("set_piece", "set_piece($self, col, row, piece)\n--\n\n"),
    instance_method<&turn>("turn", "turn($self)\n--\n\n"),
    instance_method<&is_over>("is_over", "is_over($self)\n--\n\n"),
    instance_method<&game_moves::legal_action_indices>("legal_action_indices",
                                                       "legal_action_indices($self)\n--\n\n"),
    instance_method<&game_moves::apply_action, apply_action_params>("apply_action",
                                                                    "apply_action($self, action)\n--\n\n"),
    instance_method<&game_encode::encode_spatial_planes>("encode_spatial_planes",
                                                         "encode_spatial_planes($self)\n--\n\n"),
    instance_method<&game_encode::encode_global_state_features>("encode_global_state_features",
                                                                "encode_global_state_features($self)\n--\n\n"),
    instance_method<&game_moves::decode_action, decode_action_params>("decode_action",
                                                                      "decode_action($self, action)\n--\n\n"),
    instance_method<&total_actions>("total_actions", "total_actions($self)\n--\n\n"),
    instance_method<&board_shape>("board_shape", "board_shape($self)\n--\n\n"),
    instance_method<&game_encode::spatial_input_plane_count>("spatial_input_plane_count",
                                                             "spatial_input_plane_count($self)\n--\n\n"),
    instance_method<&game_encode::global_input_feature_count>("global_input_feature_count",
                                                              "global_input_feature_count($self)\n--\n\n"),
    instance_method<&game_moves::reward_absolute>("reward_absolute", "reward_absolute($self)\n--\n\n"),
    instance_method<&game_moves::reward_from_perspective, perspective_params>(
        "reward_from_perspective", "reward_from_perspective($self, perspective)\n--\n\n"),
    instance_method<&outcome>("outcome", "outcome($self)\n--\n\n"),
    instance_method<&game_moves::legal_moves>("legal_moves", "legal_moves($self)\n--\n\n"),
    instance_method<&game_moves::is_legal_move, is_legal_move_params>("is_legal_move",
                                                                      "is_legal_move($self, move_)\n--\n\n"),
    instance_method<&game_moves::make_move, make_move_params>("make_move", "make_move($self, move_)\n--\n\n"),
    instance_method<&game_moves::unmake_move>("unmake_move", "unmake_move($self)\n--\n\n"),
    instance_method<&board>("board", "board($self)\n--\n\n"),
    instance_method<&superko>("superko", "superko($self)\n--\n\n"),
    instance_method<&ko_point>("ko_point", "ko_point($self)\n--\n\n"),
    instance_method<&clone>("clone", "clone($self)\n--\n\n"),
    instance_method<&state_hash>("state_hash", "state_hash($self)\n--\n\n"),
    instance_method<&transposition_hash>("transposition_hash", "transposition_hash($self)\n--\n\n"),
    end_of_methods,
};

// No rich comparison: two games are equal only when they are the same object.
PyType_Slot slots[] = {
    {Py_tp_doc, const_cast<char*>("Game(width, height)\n--\n\n")},
    {Py_tp_new, reinterpret_cast<void*>(constructor_entry<&construct, new_params>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<PyGame>)},
    {Py_tp_hash, reinterpret_cast<void*>(hash_entry<&hash>)},
    {Py_tp_str, reinterpret_cast<void*>(unary_entry<&str>)},
    {Py_tp_repr, reinterpret_cast<void*>(unary_entry<&repr>)},
    {Py_tp_methods, methods},
    {0, nullptr},
};


}  // namespace

PyTypeObject* PyGame::type_object() {
    // The class is made once per process; instantiable is true, so Game(width, height) reaches
    // construct.
    return make_type<PyGame>({"Game", "builtins.Game", sizeof(Object<PyGame>), slots, true});
}

}  // namespace quovel::python
