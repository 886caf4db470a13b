#include "py_game_moves.h"

#include <cstddef>
#include <variant>

#include "action.h"
#include "bitboard.h"
#include "convert.h"
#include "internal_error.h"
#include "rewards.h"

namespace quovel::python::game_moves {

bool make_move(PyGame& self, const PyMove& move) {
    return std::visit([&](auto& game) { return game.make_move(move.inner); }, self.inner);
}

bool unmake_move(PyGame& self) {
    return std::visit([](auto& game) { return game.unmake_move(); }, self.inner);
}

bool is_legal_move(const PyGame& self, const PyMove& move) {
    return std::visit([&](const auto& game) { return game.is_legal_move(move.inner); }, self.inner);
}

Ref legal_moves(const PyGame& self) {
    return std::visit(
        [](const auto& game) {
            const auto moves = game.legal_moves();
            Ref list = Ref::steal(checked(PyList_New(Py_ssize_t(moves.size()))));
            for (size_t i = 0; i < moves.size(); ++i)
                PyList_SET_ITEM(list.get(), Py_ssize_t(i), new_object(PyMove{moves[i]}));
            return list;
        },
        self.inner);
}

// The hot call of self-play: the indices go to a stack buffer first so that the list is
// made once at its final size and filled in place.
Ref legal_action_indices(const PyGame& self) {
    return std::visit(
        [](const auto& game) {
            uint16_t placements[MAX_BOARD_SIZE * MAX_BOARD_SIZE];
            size_t count = 0;
            const bool pass = game.for_each_legal_move([&](unsigned i) { placements[count++] = uint16_t(i); });
            Ref list = Ref::steal(checked(PyList_New(Py_ssize_t(count + pass))));
            PyObject* list_object = list.get();
            for (size_t i = 0; i < count; ++i)
                PyList_SET_ITEM(list_object, Py_ssize_t(i), checked(PyLong_FromLong(placements[i])));
            if (pass) {
                const long area = long(game.geometry.area);
                PyList_SET_ITEM(list_object, Py_ssize_t(count), checked(PyLong_FromLong(area)));
            }
            return list;
        },
        self.inner);
}

bool apply_action(PyGame& self, uint64_t action) {
    return std::visit(
        [&](auto& game) {
            const auto move = action_to_move(action, game.board.width, game.board.height);
            return move.has_value() && game.make_move(*move);
        },
        self.inner);
}

// Legality is not examined: an occupied point still decodes to its placement.
std::optional<PyMove> decode_action(const PyGame& self, uint64_t action) {
    const auto move = std::visit(
        [&](const auto& game) { return action_to_move(action, game.board.width, game.board.height); }, self.inner);
    if (!move) return std::nullopt;
    return PyMove{*move};
}

double reward_absolute(const PyGame& self) {
    return std::visit([](const auto& game) { return black_reward(game.outcome); }, self.inner);
}

// A game without a result is worth 0 from any side, so the perspective is only checked
// once there is one.
double reward_from_perspective(const PyGame& self, int8_t perspective) {
    const OptionalOutcome outcome = std::visit([](const auto& game) { return game.outcome; }, self.inner);
    if (!has_outcome(outcome)) return 0.0;
    if (perspective == 1) return black_reward(outcome);
    if (perspective == -1) return white_reward(outcome);
    fail("Invalid perspective");
}

}  // namespace quovel::python::game_moves
