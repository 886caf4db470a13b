"""The network input of a game: spatial planes, global features and their counts."""
import inspect
import math
import random
import sys

import pytest

import quovel_go
from game_helpers import ko_game
from quovel_go import Game, Move


def marked(game):
    """The shape, and for each plane holding any 1.0 the points holding it; every other
    entry must be 0.0."""
    planes, count, height, width = game.encode_spatial_planes()
    area = height * width
    assert len(planes) == count * area
    assert all(type(v) is float and v in (0.0, 1.0) for v in planes)
    points = {}
    for i, v in enumerate(planes):
        if v == 1.0:
            points.setdefault(i // area, set()).add(i % area)
    return (count, height, width), points


def plane(game, p):
    planes, _, height, width = game.encode_spatial_planes()
    area = height * width
    return {i for i in range(area) if planes[p * area + i] == 1.0}


def played(game, *moves):
    for move in moves:
        assert game.make_move(Move.pass_move() if move is None else Move.place(*move))
    return game


def with_stones(game, black=(), white=()):
    for col, row in black:
        game.set_piece(col, row, 1)
    for col, row in white:
        game.set_piece(col, row, -1)
    return game


def options(width, height, komi=7.5, superko=True):
    return Game.with_options(width, height, komi, 0, 1000, superko)


def four_by_four_with_two_eyes():
    return with_stones(Game(4, 4), black=[(i % 4, i // 4) for i in range(16) if i not in (0, 2)])


def superko_ban():
    """Black's capture at (1, 0) would bring back the board after move 3 with White to move."""
    game = played(Game(9, 9), (0, 1), (8, 8), (1, 0), (7, 7))
    game.set_piece(1, 0, None)
    game.set_piece(7, 7, None)
    game.set_piece(0, 0, -1)
    return game


# The worked examples: how the game is reached, the method, and its result (the shape
# and the marked points of each plane, or the list of features).
STONES_4X4 = {1, 3} | set(range(4, 16))
EXAMPLES = [
    ("new 9x9", lambda: Game(9, 9), "planes", ((18, 9, 9), {0: set(range(81))})),
    # entries 191, 434 and 596
    ("9x9, Black played (2, 3)", lambda: played(Game(9, 9), (2, 3)), "planes",
     ((18, 9, 9), {0: set(range(81)), 2: {29}, 5: {29}, 7: {29}})),
    # entries 87, 192 and 262
    ("7x5, height before width", lambda: played(Game(7, 5), (3, 2)), "planes",
     ((18, 5, 7), {0: set(range(35)), 2: {17}, 5: {17}, 7: {17}})),
    # entries 110, 434 and 677
    ("last move a pass", lambda: played(options(9, 9), (2, 3), None), "planes",
     ((18, 9, 9), {0: set(range(81)), 1: {29}, 5: {29}, 8: {29}})),
    ("one black group with two eyes", four_by_four_with_two_eyes, "planes",
     ((18, 4, 4), {0: set(range(16)), 1: STONES_4X4, 4: STONES_4X4, 16: set(range(16))})),
    ("a ko just taken", ko_game, "planes",
     ((18, 9, 9), {0: set(range(81)), 1: {18, 20, 28}, 2: {1, 9, 11, 19}, 3: {18, 19}, 4: {9, 20},
                   5: {1, 11, 28}, 6: {10}, 7: {19}, 13: {10}})),
    # Two moves back the edited white stone is in atari with Black to move, and taking it
    # then repeats nothing; now the same capture is refused as a repetition.
    ("a capture that repeats a position", superko_ban, "planes",
     ((18, 9, 9), {0: set(range(81)), 1: {9}, 2: {0, 80}, 3: {0}, 4: {9, 80}, 6: {1}, 7: {70}, 8: {1},
                   9: {80}, 10: {9}, 14: {0}})),
    ("new 19x19", lambda: Game(19, 19), "features", [0.0, 0.0, 0.0, 0.0, 0.0, -0.5, 0.0, 1.0, 0.0, 0.0]),
    ("19x19 after one placement", lambda: played(Game(19, 19), (3, 3)), "features",
     [0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.0]),
    ("komi 7 on 19x19, Black to move", lambda: options(19, 19, 7.0), "features",
     [0.0] * 5 + [-0.46666666865348816, 0.0, 1.0, 0.0, 1.0]),
    ("komi 7 on 19x19, White to move", lambda: played(options(19, 19, 7.0), None), "features",
     [1.0] + [0.0] * 4 + [0.46666666865348816, 0.0, 1.0, 0.0, 1.0]),
    ("komi 6.5 seen by White", lambda: played(options(9, 9, 6.5), (0, 0)), "features",
     [0.0] * 5 + [0.4333333373069763, 0.0, 1.0, 0.0, 0.0]),
    ("Place, Pass, Pass", lambda: played(options(9, 9), (4, 4), None, None), "features",
     [1.0, 1.0, 0.0, 0.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.0]),
    ("superko off", lambda: options(9, 9, superko=False), "features",
     [0.0] * 5 + [-0.5, 1.0, 0.0, 0.0, 0.0]),
]


@pytest.mark.parametrize("name, make, method, expected", EXAMPLES, ids=[e[0] for e in EXAMPLES])
def test_worked_examples(name, make, method, expected):
    game = make()
    if method == "planes":
        assert marked(game) == expected
    else:
        assert game.encode_global_state_features() == expected


def test_lone_stone_without_liberties_counts_with_three_or_more():
    game = with_stones(options(9, 9, superko=False), black=[(0, 0)], white=[(1, 0), (0, 1)])
    assert 0 in plane(game, 5)
    assert 0 not in plane(game, 3)
    assert {1, 9} <= plane(game, 3) | plane(game, 4) | plane(game, 5)


def test_the_side_to_move_owns_planes_one_and_sixteen():
    black_to_move = with_stones(options(4, 4, superko=False), black=[(i % 4, i // 4) for i in range(16)
                                                                       if i not in (0, 2)])
    white_to_move = played(with_stones(options(4, 4, superko=False), black=[(i % 4, i // 4) for i in range(16)
                                                                            if i not in (0, 2)]), None)
    stones = {1, 3} | set(range(4, 16))
    assert (plane(black_to_move, 1), plane(black_to_move, 2)) == (stones, set())
    assert (plane(white_to_move, 1), plane(white_to_move, 2)) == (set(), stones)
    assert (plane(black_to_move, 16), plane(black_to_move, 17)) == (set(range(16)), set())
    assert (plane(white_to_move, 16), plane(white_to_move, 17)) == (set(), set(range(16)))


def test_only_the_last_five_moves_show_and_a_repeated_point_in_each():
    game = played(options(9, 9), (1, 0), (5, 5), (8, 8), (6, 6), (7, 7), (4, 4), (3, 3))
    newest_first = [(3, 3), (4, 4), (7, 7), (6, 6), (8, 8)]
    assert [plane(game, p) for p in range(7, 12)] == [{row * 9 + col} for col, row in newest_first]
    # White's stone at (0, 0) is captured and Black plays there: the point shows twice.
    game = played(options(9, 9), (0, 1), (0, 0), (1, 0), None, (0, 0))
    assert game.get_piece(0, 0) == 1
    assert [plane(game, p) for p in range(7, 12)] == [{0}, set(), {1}, {0}, {9}]


def test_ko_and_superko_marks():
    ko = ko_game()
    assert plane(ko, 6) == {10}
    ban = superko_ban()
    assert plane(ban, 6) == {1}
    ban_without_superko = superko_ban_without_superko()
    assert plane(ban_without_superko, 6) == set()


def superko_ban_without_superko():
    game = played(options(9, 9, superko=False), (0, 1), (8, 8), (1, 0), (7, 7))
    for col, row, piece in [(1, 0, None), (7, 7, None), (0, 0, -1)]:
        game.set_piece(col, row, piece)
    return game


def test_finished_game_with_superko_marks_every_point_but_suicides():
    game = played(with_stones(options(4, 4), white=[(1, 0), (0, 1), (1, 1)]), None, None)
    assert game.is_over()
    assert plane(game, 6) == set(range(16)) - {0, 1, 4, 5}
    off = played(with_stones(options(4, 4, superko=False), white=[(1, 0), (0, 1), (1, 1)]), None, None)
    assert plane(off, 6) == set()


@pytest.mark.parametrize("black, white, named", [
    ([(3, 3)], [(2, 3), (3, 2)], "StoneGroupWithoutLiberties(Position { col: 3, row: 3 })"),
    ([(1, 0), (0, 1), (3, 3)], [(0, 0), (2, 3), (3, 2)], "StoneGroupWithoutLiberties(Position { col: 3, row: 3 })"),
    ([(1, 0), (0, 1)], [(0, 0)], "StoneGroupWithoutLiberties(Position { col: 0, row: 0 })"),
    ([(1, 1), (2, 1)], [(1, 0), (2, 0), (0, 1), (3, 1), (1, 2), (2, 2)],
     "StoneGroupWithoutLiberties(Position { col: 1, row: 1 })"),
])
def test_group_without_liberties_in_a_superko_game_is_an_internal_error(black, white, named, capfd):
    game = with_stones(played(Game(4, 4), (0, 3)), black, white)
    before = (str(game), game.turn(), game.move_count(), game.state_hash(), game.transposition_hash())
    with pytest.raises(BaseException) as caught:
        game.encode_spatial_planes()
    assert not isinstance(caught.value, Exception)
    assert str(caught.value) == f"clone_with_superko: setup position must be valid: {named}"
    assert named in capfd.readouterr().err
    assert (str(game), game.turn(), game.move_count(), game.state_hash(), game.transposition_hash()) == before
    assert len(game.encode_global_state_features()) == 10  # the borrow was released
    off = with_stones(played(options(4, 4, superko=False), (0, 3)), black, white)
    assert len(off.encode_spatial_planes()[0]) == 18 * 16


@pytest.mark.parametrize("width, height, komi, moves, expected", [
    (9, 9, 0.75, [(0, 0)], {5: 0.05000000074505806, 9: 1.0}),   # r = 2, 81 + 2 odd
    (9, 9, 0.75, [], {5: -0.05000000074505806, 9: 1.0}),        # r = -2
    (9, 9, 0.25, [(0, 0)], {9: 0.0}),                           # r = 1, 81 + 1 even
    (9, 9, 0.25, [], {9: 0.0}),                                 # r = -1
    (4, 4, 0.25, [], {9: 1.0}),                                 # 16 - 1 odd
    (9, 9, 1.25, [], {9: 0.0}),                                 # d = -2.5 rounds to -3, 81 - 3 even
    (4, 4, 2e9, [(0, 0)], {9: 1.0}),                            # r saturates at 2147483647
    (4, 4, -2e9, [(0, 0)], {9: 0.0}),                           # r saturates at -2147483648
    (5, 5, float("inf"), [(0, 0)], {9: 0.0}),                   # 25 + 2147483647 even
    (5, 5, float("inf"), [], {9: 1.0}),                         # 25 - 2147483648 odd
])
def test_komi_feature_and_parity(width, height, komi, moves, expected):
    features = played(options(width, height, komi), *moves).encode_global_state_features()
    for index, value in expected.items():
        assert features[index] == value


def test_komi_zero_for_black_is_negative_zero():
    features = options(9, 9, 0.0).encode_global_state_features()
    assert features[5] == 0.0 and math.copysign(1.0, features[5]) == -1.0
    assert features[9] == 1.0
    white = played(options(9, 9, 0.0), (0, 0)).encode_global_state_features()
    assert math.copysign(1.0, white[5]) == 1.0


@pytest.mark.parametrize("width, height, parity", [(9, 9, 1.0), (4, 4, 0.0)])
def test_nan_komi(width, height, parity):
    features = options(width, height, float("nan")).encode_global_state_features()
    assert math.isnan(features[5])
    assert features[9] == parity


def test_pass_features_follow_the_last_five_moves():
    game = played(options(9, 9), None, (0, 0), (1, 1), (2, 2), (3, 3), (4, 4))
    assert game.encode_global_state_features()[:5] == [0.0] * 5  # the pass is six moves back
    played(game, None, None)
    assert game.is_over()
    assert game.encode_global_state_features()[:5] == [1.0, 1.0, 0.0, 0.0, 0.0]
    assert game.unmake_move()
    assert game.encode_global_state_features()[:5] == [1.0, 0.0, 0.0, 0.0, 0.0]
    game.set_piece(8, 8, 1)
    assert game.encode_global_state_features()[:5] == [1.0, 0.0, 0.0, 0.0, 0.0]


@pytest.mark.parametrize("size", [(4, 4), (9, 9), (7, 5), (19, 19), (32, 32)])
def test_counts(size):
    game = Game(*size)
    for g in (game, played(options(*size), None, None)):
        assert g.spatial_input_plane_count() == 18 == quovel_go.SPATIAL_INPUT_PLANES
        assert g.global_input_feature_count() == 10 == quovel_go.GLOBAL_INPUT_FEATURES
        assert len(g.encode_global_state_features()) == 10
        assert g.encode_spatial_planes()[1:] == (18, size[1], size[0])


@pytest.mark.parametrize("name", ["encode_spatial_planes", "encode_global_state_features",
                                  "spatial_input_plane_count", "global_input_feature_count"])
def test_methods_take_no_arguments_and_only_a_game(name):
    method = getattr(Game, name)
    assert method.__text_signature__ == "($self)"
    assert str(inspect.signature(getattr(Game(4, 4), name))) == "()"
    with pytest.raises(TypeError):
        getattr(Game(4, 4), name)(1)
    with pytest.raises(TypeError):
        method(quovel_go.Board(4, 4))


def test_every_float_of_the_planes_is_counted_once_per_place():
    planes = played(Game(9, 9), (2, 3), (4, 4)).encode_spatial_planes()[0]
    places = {}
    for item in planes:
        places.setdefault(id(item), [item, 0])[1] += 1
    del item
    control = [float(len(planes)), 0]  # a float held the same way, for comparison
    before = {key: sys.getrefcount(record[0]) for key, record in places.items()}
    del planes
    for key, (value, count) in places.items():
        assert before[key] - sys.getrefcount(value) == count
        assert sys.getrefcount(value) == sys.getrefcount(control[0])


def test_result_is_new_every_call():
    game = Game(9, 9)
    first, second = game.encode_spatial_planes(), game.encode_spatial_planes()
    assert first == second and first[0] is not second[0]
    first[0][0] = 5.0
    assert game.encode_spatial_planes()[0][0] == 1.0


def random_position(rng, width, height, superko):
    """A random game stopped somewhere, with take-backs and a few edited points, and the
    actions it holds."""
    area = width * height
    game = Game.with_options(width, height, 7.5, area // 3, 2 * area, superko)
    actions = []
    for _ in range(rng.randrange(area * 2)):
        roll = rng.random()
        if game.is_over():
            break
        if roll < 0.05:
            if game.unmake_move():
                actions.pop()
        elif roll < 0.08:
            game.set_piece(rng.randrange(width), rng.randrange(height), rng.choice([None, 1, -1]))
        else:
            actions.append(rng.choice(game.legal_action_indices()))
            assert game.apply_action(actions[-1])
    return game, actions


def group_of(game, width, height, start, colour):
    """(stones, liberties) of the group at start, by a plain search."""
    seen, todo, liberties = {start}, [start], set()
    while todo:
        i = todo.pop()
        col, row = i % width, i // width
        for c, r in ((col - 1, row), (col + 1, row), (col, row - 1), (col, row + 1)):
            if 0 <= c < width and 0 <= r < height:
                j = r * width + c
                piece = game.get_piece(c, r)
                if piece is None:
                    liberties.add(j)
                elif piece == colour and j not in seen:
                    seen.add(j)
                    todo.append(j)
    return seen, liberties


def groups(game, width, height):
    """Point -> (colour, liberty count of its group)."""
    out = {}
    for start in range(width * height):
        colour = game.get_piece(start % width, start // width)
        if colour is None or start in out:
            continue
        seen, liberties = group_of(game, width, height, start, colour)
        for i in seen:
            out[i] = (colour, len(liberties))
    return out


def short_groups(game, width, height, colour):
    """(stones, liberties) of every group of the colour with one or two liberties."""
    out, done = [], set()
    for start in range(width * height):
        if start in done or game.get_piece(start % width, start // width) != colour:
            continue
        seen, liberties = group_of(game, width, height, start, colour)
        done |= seen
        if len(liberties) in (1, 2):
            out.append((seen, liberties))
    return out


def superko_free_copy(game, width, height):
    copy = Game.with_options(width, height, game.komi(), 0, 1000, False)
    if game.turn() == -1:
        assert copy.make_move(Move.pass_move())
    for i in range(width * height):
        copy.set_piece(i % width, i // width, game.get_piece(i % width, i // width))
    return copy


@pytest.mark.parametrize("width, height, superko", [(4, 4, True), (5, 7, False), (9, 9, True), (13, 6, True),
                                                    (19, 19, False)])
def test_planes_follow_their_definitions_on_random_games(width, height, superko):
    rng = random.Random(width * 100 + height)
    area = width * height
    for _ in range(6):
        game, actions = random_position(rng, width, height, superko)
        info = groups(game, width, height)
        if superko and any(n == 0 for _, n in info.values()):
            continue  # an internal error, tested above
        planes, _, _, _ = game.encode_spatial_planes()
        at = lambda p: {i for i in range(area) if planes[p * area + i] == 1.0}  # noqa: E731
        me = game.turn()
        assert at(1) == {i for i, (c, _) in info.items() if c == me}
        assert at(2) == {i for i, (c, _) in info.items() if c != me}
        assert at(3) == {i for i, (_, n) in info.items() if n == 1}
        assert at(4) == {i for i, (_, n) in info.items() if n == 2}
        assert at(5) == {i for i, (_, n) in info.items() if n not in (1, 2)}
        copy = superko_free_copy(game, width, height)
        ko = game.ko_point()
        expected = set() if ko is None else {ko[1] * width + ko[0]}
        if superko:
            for i in range(area):
                move = Move.place(i % width, i // width)
                if i not in info and i not in expected and not game.is_legal_move(move) and copy.is_legal_move(move):
                    expected.add(i)
        assert at(6) == expected
        recent = actions[::-1][:5]
        for k in range(5):
            assert at(7 + k) == ({recent[k]} if k < len(recent) and recent[k] < area else set())
        # Ladders: whole groups of the player not to move with one or two liberties, each
        # caught with at least one capturing liberty; a group in atari that may be taken
        # is always caught.
        laddered, captures = at(12), at(15)
        caught_liberties = set()
        for stones, liberties in short_groups(game, width, height, -me):
            if stones <= laddered:
                assert liberties & captures
                caught_liberties |= liberties
            else:
                assert not stones & laddered
            (last,) = liberties if len(liberties) == 1 else (None,)
            if last is not None and game.is_legal_move(Move.place(last % width, last // width)):
                assert stones <= laddered and last in captures
        assert captures <= caught_liberties
        assert laddered <= {i for i, (c, n) in info.items() if c != me and n in (1, 2)}
