import pytest

import quovel_go
from quovel_go import Board


def size_for_words(words):
    """The narrowest board whose area needs exactly `words` 64-bit words."""
    for width in range(4, 33):
        for height in range(4, 33):
            if (width * height + 63) // 64 == words:
                return width, height
    raise AssertionError(words)


@pytest.mark.parametrize("width, height, message", [
    (3, 9, "Board width must be between 4 and 32"),
    (33, 9, "Board width must be between 4 and 32"),
    (300, 19, "Board width must be between 4 and 32"),
    (260, 19, "Board width must be between 4 and 32"),  # not taken as 4
    (2**64 - 1, 19, "Board width must be between 4 and 32"),
    (3, 300, "Board width must be between 4 and 32"),  # the width is tested first
    (0, 0, "Board width must be between 4 and 32"),
    (9, 300, "Board height must be between 4 and 32"),
    (19, 33, "Board height must be between 4 and 32"),
    (19, 3, "Board height must be between 4 and 32"),
    (19, 260, "Board height must be between 4 and 32"),
])
def test_bad_sizes(width, height, message):
    with pytest.raises(ValueError) as caught:
        Board(width, height)
    assert type(caught.value) is ValueError
    assert str(caught.value) == message


@pytest.mark.parametrize("width, height", [(4, 4), (32, 32), (4, 32), (32, 4), (9, 9), (19, 19), (13, 7)])
def test_good_sizes(width, height):
    board = Board(width, height)
    assert (board.width(), board.height()) == (width, height)
    assert repr(board) == f"Board(width={width}, height={height})"


@pytest.mark.parametrize("words", range(1, 17))
def test_every_word_count_reads_and_writes_all_corners(words):
    width, height = size_for_words(words)
    board = Board(width, height)
    corners = [(0, 0, 1), (width - 1, 0, -1), (0, height - 1, -1), (width - 1, height - 1, 1)]
    for col, row, piece in corners:
        board.set_piece(col, row, piece)
    for col, row, piece in corners:
        assert board.get_piece(col, row) == piece
    assert board.get_piece(width, 0) is None and board.get_piece(0, height) is None
    lines = str(board).split("\n")
    assert lines[0] == "|" + "|".join("W" if c == 0 else "B" if c == width - 1 else "." for c in range(width)) + "|"
    assert lines[height - 1].startswith("|B|") and lines[height - 1].endswith("|W|")
    stones = sum(line.count("B") + line.count("W") for line in lines[:height])
    assert stones == 4


def test_standard_is_an_empty_19x19_board():
    standard = Board.standard()
    assert str(standard) == str(Board(19, 19))
    assert repr(standard) == "Board(width=19, height=19)"
    assert all(standard.get_piece(c, r) is None for c in range(19) for r in range(19))


def test_empty_4x4_text():
    assert str(Board(4, 4)) == "|.|.|.|.|\n" * 4 + " 0 1 2 3 \n"


def test_text_shows_the_top_row_first_and_unpadded_column_numbers():
    board = Board(12, 4)
    board.set_piece(0, 3, 1)
    board.set_piece(11, 0, -1)
    lines = str(board).split("\n")
    assert lines[0] == "|B" + "|." * 11 + "|"
    assert lines[3] == "|." * 11 + "|W|"
    assert lines[4] == " 0 1 2 3 4 5 6 7 8 9 10 11 "
    assert lines[5] == ""


def test_stones_replace_each_other():
    board = Board(9, 9)
    board.set_piece(4, 4, 1)
    assert board.get_piece(4, 4) == 1
    board.set_piece(4, 4, -1)
    assert board.get_piece(4, 4) == -1
    assert "B" not in str(board)
    board.set_piece(4, 4, None)
    assert board.get_piece(4, 4) is None


@pytest.mark.parametrize("col, row, reads", [
    (260, 4, (4, 4)),
    (4, 256 + 4, (4, 4)),
    (256 * 3 + 8, 8, (8, 8)),
])
def test_coordinates_are_reduced_to_their_low_byte(col, row, reads):
    board = Board(9, 9)
    board.set_piece(col, row, 1)
    assert board.get_piece(*reads) == 1
    assert board.get_piece(col, row) == 1


@pytest.mark.parametrize("col, row", [(9, 0), (0, 9), (255, 255), (2**64 - 1, 0)])
def test_off_board_points_read_none_and_ignore_writes(col, row):
    board = Board(9, 9)
    before = str(board)
    board.set_piece(col, row, 1)
    assert board.get_piece(col, row) is None
    assert str(board) == before


def test_any_pattern_can_be_written_without_captures():
    board = Board(9, 9)
    board.set_piece(4, 4, -1)
    for col, row in [(3, 4), (5, 4), (4, 3), (4, 5)]:
        board.set_piece(col, row, 1)
    assert board.get_piece(4, 4) == -1


def test_clear_keeps_the_size():
    board = Board(13, 7)
    for i in range(7):
        board.set_piece(i, i, 1 if i % 2 else -1)
    board.clear()
    assert (board.width(), board.height()) == (13, 7)
    assert all(board.get_piece(c, r) is None for c in range(13) for r in range(7))


def test_boards_compare_by_identity():
    a, b = Board(9, 9), Board(9, 9)
    assert a == a
    assert a != b
    assert hash(a) == object.__hash__(a)


@pytest.mark.skipif(not hasattr(quovel_go, "Game"), reason="class Game not built yet")
def test_board_of_a_game_is_a_copy():
    game = quovel_go.Game(9, 9)
    board = game.board()
    board.set_piece(2, 2, 1)
    assert game.get_piece(2, 2) is None
    game.set_piece(3, 3, -1)
    assert board.get_piece(3, 3) is None
