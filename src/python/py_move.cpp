/*
 * Wraps Move as the Python class Move. Moves are made with the static place and pass_move, or
 * decoded from an action index, and encode and decode convert between moves and action indices for
 * a given board width and height through move_to_action and action_to_move. col and row give None
 * for a pass. Equality compares the wrapped Move and hashing goes through move_hash; because a
 * hash slot sits beside the rich comparison, Move stays hashable, unlike GameOutcome.
 */
#include "py_move.h"

#include <cstdint>
#include <optional>
#include <string>

#include "action.h"
#include "content_hash.h"
#include "method.h"

namespace quovel::python {
namespace {

// col and row are narrowed to uint8_t with no range check, so 256 becomes 0.
PyMove place(uint64_t col, uint64_t row) { return {Move::place(uint8_t(col), uint8_t(row))}; }

PyMove pass_move() { return {Move::pass()}; }

bool is_pass(const PyMove& self) { return self.inner.is_pass(); }

std::optional<uint8_t> col(const PyMove& self) {
    if (self.inner.is_pass()) return std::nullopt;
    return self.inner.position.col;
}

std::optional<uint8_t> row(const PyMove& self) {
    if (self.inner.is_pass()) return std::nullopt;
    return self.inner.position.row;
}

// The board dimensions are narrowed to uint8_t in the same way before move_to_action.
uint64_t encode(const PyMove& self, uint64_t board_width, uint64_t board_height) {
    return move_to_action(self.inner, uint8_t(board_width), uint8_t(board_height));
}

// action_to_move gives no move for an action it cannot map onto a board of these dimensions, and
// that case raises ValueError.
PyMove decode(uint64_t action, uint64_t board_width, uint64_t board_height) {
    const auto move = action_to_move(action, uint8_t(board_width), uint8_t(board_height));
    if (!move) raise(PyExc_ValueError, "invalid action");
    return {*move};
}

std::string str(const PyMove& self) { return to_string(self.inner); }

// repr gives the call that rebuilds the move. For example, column 3 and row 4 give Move.place(3,
// 4); the uint8_t fields print as numbers through std::to_string.
std::string repr(const PyMove& self) {
    if (self.inner.is_pass()) return "Move.pass_move()";
    return "Move.place(" + std::to_string(self.inner.position.col) + ", " +
           std::to_string(self.inner.position.row) + ")";
}

uint64_t hash(const PyMove& self) { return move_hash(self.inner); }

bool equal(const PyMove& a, const PyMove& b) { return a.inner == b.inner; }

constexpr Params<2> place_params{"Move.place()", {"col", "row"}};
constexpr Params<2> encode_params{"Move.encode()", {"board_width", "board_height"}};
constexpr Params<3> decode_params{"Move.decode()", {"action", "board_width", "board_height"}};

// Each docstring opens with a signature line ended by "--" and a blank line, the form CPython
// reads as the method's __text_signature__.
PyMethodDef methods[] = {
    static_method<&place, place_params>("place", "place(col, row)\n--\n\n"),
    static_method<&pass_move>("pass_move", "pass_move()\n--\n\n"),
    instance_method<&is_pass>("is_pass", "is_pass($self)\n--\n\n"),
    instance_method<&col>("col", "col($self)\n--\n\n"),
    instance_method<&row>("row", "row($self)\n--\n\n"),
    instance_method<&encode, encode_params>("encode", "encode($self, board_width, board_height)\n--\n\n"),
    static_method<&decode, decode_params>("decode", "decode(action, board_width, board_height)\n--\n\n"),
    end_of_methods,
};

PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<PyMove>)},
    {Py_tp_str, reinterpret_cast<void*>(unary_entry<&str>)},
    {Py_tp_repr, reinterpret_cast<void*>(unary_entry<&repr>)},
    {Py_tp_hash, reinterpret_cast<void*>(hash_entry<&hash>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(richcompare_entry<&equal>)},
    {Py_tp_methods, methods},
    {0, nullptr},
};


}  // namespace

PyTypeObject* PyMove::type_object() {
    return make_type<PyMove>({"Move", "builtins.Move", sizeof(Object<PyMove>), slots, false});
}

}  // namespace quovel::python
