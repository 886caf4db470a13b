/*
 * Wraps a GameOutcome value as the Python class GameOutcome. Plain C++ functions map the value to
 * a winner sign or a reward, render it for str and repr through to_string, and compare two
 * outcomes by their wrapped values. The instance_method and *_entry wrappers bind these functions
 * to Python through the method table and the slot list, and type_object builds the type from that
 * slot list with make_type.
 */
#include "py_game_outcome.h"

#include <cstdint>
#include <optional>
#include <string>

#include "method.h"
#include "rewards.h"

namespace quovel::python {
namespace {

// Black is 1 and White is -1, the same signs encode_winner_from_perspective accepts; a draw has no
// winner and gives None. The fail after the switch is reached only if inner holds a value outside
// the three listed enumerators.
std::optional<int8_t> winner(const PyGameOutcome& self) {
    switch (self.inner) {
        case GameOutcome::BlackWin: return int8_t{1};
        case GameOutcome::WhiteWin: return int8_t{-1};
        case GameOutcome::Draw: return std::nullopt;
    }
    fail("invalid GameOutcome");
}

// some wraps the outcome as the optional outcome that black_reward takes, the same function Game's
// reward_absolute calls.
double encode_winner_absolute(const PyGameOutcome& self) { return black_reward(some(self.inner)); }

// Every outcome holds a result, so the perspective is always checked, draws included.
double encode_winner_from_perspective(const PyGameOutcome& self, int8_t perspective) {
    if (perspective == 1) return black_reward(some(self.inner));
    if (perspective == -1) return white_reward(some(self.inner));
    fail("Unrecognized perspective");
}

bool is_draw(const PyGameOutcome& self) { return self.inner == GameOutcome::Draw; }

std::string str(const PyGameOutcome& self) { return to_string(self.inner); }

std::string repr(const PyGameOutcome& self) { return "GameOutcome(" + to_string(self.inner) + ")"; }

bool equal(const PyGameOutcome& a, const PyGameOutcome& b) { return a.inner == b.inner; }

// Pairs the method's qualified name with its one parameter name, perspective.
constexpr Params<1> perspective_params{"GameOutcome.encode_winner_from_perspective()", {"perspective"}};

PyMethodDef methods[] = {
    instance_method<&winner>("winner", "winner($self)\n--\n\n"),
    instance_method<&encode_winner_absolute>("encode_winner_absolute", "encode_winner_absolute($self)\n--\n\n"),
    instance_method<&encode_winner_from_perspective, perspective_params>(
        "encode_winner_from_perspective", "encode_winner_from_perspective($self, perspective)\n--\n\n"),
    instance_method<&is_draw>("is_draw", "is_draw($self)\n--\n\n"),
    end_of_methods,
};

// A rich comparison without a hash slot makes the class unhashable.
PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<PyGameOutcome>)},
    {Py_tp_str, reinterpret_cast<void*>(unary_entry<&str>)},
    {Py_tp_repr, reinterpret_cast<void*>(unary_entry<&repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(richcompare_entry<&equal>)},
    {Py_tp_methods, methods},
    {0, nullptr},
};


}  // namespace

PyTypeObject* PyGameOutcome::type_object() {
    // make_type receives the type's names, the size of Object<PyGameOutcome> and the slot list
    // above.
    return make_type<PyGameOutcome>({"GameOutcome", "builtins.GameOutcome", sizeof(Object<PyGameOutcome>), slots, false});
}

}  // namespace quovel::python
