/*
 * Binds the Board class's Python methods to plain functions over PyBoard, which method.h's
 * templates turn into Python entries. Each function hands the board variant to visit_words. That
 * calls its lambda with the concrete Board of the variant's word count, so one body serves every
 * size. The type object is made once through make_type, and empty() picks the word count from the
 * board's area.
 */
#include "py_board.h"

#include <string>

#include "board_points.h"
#include "method.h"
#include "visit_words.h"

namespace quovel::python {
namespace {

// Width and height pass validate_dimensions before any board is made.
PyBoard construct(uint64_t width, uint64_t height) { return PyBoard::empty(validate_dimensions(width, height)); }

// The 19 by 19 size is passed on without validation.
PyBoard standard() { return PyBoard::empty({19, 19}); }

uint8_t width(const PyBoard& self) {
    return visit_words(self.board, [](const auto& board) { return board.width; });
}

uint8_t height(const PyBoard& self) {
    return visit_words(self.board, [](const auto& board) { return board.height; });
}

std::optional<int8_t> get_piece(const PyBoard& self, uint64_t col, uint64_t row) {
    return visit_words(self.board, [&](const auto& board) { return piece_at(board, col, row); });
}

void set_piece(PyBoard& self, uint64_t col, uint64_t row, std::optional<int8_t> piece) {
    visit_words(self.board, [&](auto& board) { put_piece(board, col, row, piece); });
}

void clear(PyBoard& self) {
    // Emptying both colour sets removes the stones, while width and height stay as they are.
    visit_words(self.board, [](auto& board) {
        board.black = {};
        board.white = {};
    });
}

std::string str(const PyBoard& self) {
    return visit_words(self.board, [](const auto& board) { return to_string(board); });
}

std::string repr(const PyBoard& self) {
    return visit_words(self.board, [](const auto& board) {
        return "Board(width=" + std::to_string(board.width) + ", height=" + std::to_string(board.height) + ")";
    });
}

// Each Params pairs the method's display name with its parameter names, in call order.
constexpr Params<2> new_params{"Board.__new__()", {"width", "height"}};
constexpr Params<2> get_piece_params{"Board.get_piece()", {"col", "row"}};
constexpr Params<3> set_piece_params{"Board.set_piece()", {"col", "row", "piece"}};

PyMethodDef methods[] = {
    static_method<&standard>("standard", "standard()\n--\n\n"),
    instance_method<&width>("width", "width($self)\n--\n\n"),
    instance_method<&height>("height", "height($self)\n--\n\n"),
    instance_method<&get_piece, get_piece_params>("get_piece", "get_piece($self, col, row)\n--\n\n"),
    instance_method<&set_piece, set_piece_params>("set_piece", "set_piece($self, col, row, piece)\n--\n\n"),
    instance_method<&clear>("clear", "clear($self)\n--\n\n"),
    end_of_methods,
};

PyType_Slot slots[] = {
    {Py_tp_doc, const_cast<char*>("Board(width, height)\n--\n\n")},
    {Py_tp_new, reinterpret_cast<void*>(constructor_entry<&construct, new_params>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc<PyBoard>)},
    {Py_tp_str, reinterpret_cast<void*>(unary_entry<&str>)},
    {Py_tp_repr, reinterpret_cast<void*>(unary_entry<&repr>)},
    {Py_tp_methods, methods},
    {0, nullptr},
};

}  // namespace

PyTypeObject* PyBoard::type_object() {
    // instantiable is true, so calling Board(width, height) reaches construct.
    return make_type<PyBoard>({"Board", "builtins.Board", sizeof(Object<PyBoard>), slots, true});
}

PyBoard PyBoard::empty(BoardSize size) {
    // The area is counted in unsigned. with_word_count calls the lambda with w, whose
    // decltype(w)::value carries the chosen count; a 19 by 19 board has 361 points.
    const unsigned words = words_for_area(unsigned(size.width) * size.height);
    return with_word_count(words, [&](auto w) {
        return PyBoard{Board<decltype(w)::value>::create(size.width, size.height)};
    });
}

}  // namespace quovel::python
