"""augment_symmetries: the blocks against NumPy's own turns and mirrors, every input
layout, bit-exact copies, the argument and shape errors in their order, and the
ownership of the outputs."""

import gc
import inspect
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import quovel_go
from numpy_augment import numpy_augment as expected
from quovel_go import augment_symmetries

NAMES = ["states", "global_inputs", "policies", "values", "opponent_policies", "opponent_policy_masks",
         "ownership", "score_differences"]


def make_batch(batch, planes, height, width, features=3, with_pass=True, seed=0, dtype=np.float32):
    rng = np.random.default_rng(seed)
    actions = height * width + with_pass
    shapes = [(batch, planes, height, width), (batch, features), (batch, actions), (batch,), (batch, actions),
              (batch,), (batch, height, width), (batch,)]
    return [rng.standard_normal(shape).astype(dtype) for shape in shapes]


def assert_bits_equal(actual, wanted):
    assert actual.shape == wanted.shape
    assert np.array_equal(actual.view(np.uint32), np.ascontiguousarray(wanted).view(np.uint32))


# --- worked examples ----------------------------------------------------------------

def letters_batch(rows):
    """A one-sample batch whose plane holds the values 0, 1, 2, ... (standing for a, b, c, ...)."""
    height, width = len(rows), len(rows[0])
    plane = np.arange(height * width, dtype=np.float32).reshape(1, 1, height, width)
    policy = np.arange(height * width + 1, dtype=np.float32).reshape(1, -1)
    one = np.ones(1, np.float32)
    return [plane, np.zeros((1, 2), np.float32), policy, one, policy, one, plane[:, 0], one]


def as_letters(plane):
    return [["abcdef"[int(v)] for v in row] for row in plane]


def test_two_by_two_gives_the_eight_blocks_in_order():
    out = augment_symmetries(*letters_batch(["ab", "cd"]))
    blocks = [as_letters(out[0][s, 0]) for s in range(8)]
    assert blocks == [
        [list("ab"), list("cd")], [list("bd"), list("ac")], [list("dc"), list("ba")], [list("ca"), list("db")],
        [list("ba"), list("dc")], [list("ac"), list("bd")], [list("cd"), list("ab")], [list("db"), list("ca")],
    ]
    assert [as_letters(out[6][s]) for s in range(8)] == blocks
    # [p0, p1, p2, p3, pass] in block 1
    assert out[2][1].tolist() == [1, 3, 0, 2, 4]


def test_two_by_three_gives_four_blocks():
    out = augment_symmetries(*letters_batch(["abc", "def"]))
    assert [as_letters(out[0][s, 0]) for s in range(4)] == [
        [list("abc"), list("def")], [list("fed"), list("cba")], [list("cba"), list("fed")], [list("def"), list("abc")],
    ]


# --- every block against NumPy --------------------------------------------------------

@pytest.mark.parametrize("batch, planes, height, width, with_pass", [
    (3, 2, 5, 5, True),
    (2, 3, 6, 6, False),
    (3, 2, 4, 7, True),
    (2, 1, 7, 4, False),
    (2, 2, 9, 13, True),
    (1, 3, 19, 19, True),
    (4, 2, 1, 1, True),
    (2, 2, 1, 5, False),
    (2, 2, 5, 1, True),
])
def test_blocks_match_numpy(batch, planes, height, width, with_pass):
    arrays = make_batch(batch, planes, height, width, with_pass=with_pass)
    out = augment_symmetries(*arrays)
    for actual, wanted in zip(out, expected(*arrays)):
        assert_bits_equal(actual, wanted)
    for actual, given in zip(out, arrays):
        assert_bits_equal(actual[:batch], given)  # block 0 is the identity


def test_block_count_follows_the_board_shape():
    for (height, width), n in [((19, 19), 8), ((9, 13), 4), ((13, 9), 4), ((1, 1), 8)]:
        out = augment_symmetries(*make_batch(2, 1, height, width))
        assert [x.shape[0] for x in out] == [2 * n] * 8
    out = augment_symmetries(*make_batch(1, 2, 1, 1))
    assert np.array_equal(out[0], np.repeat(out[0][:1], 8, axis=0))


# --- input layouts -------------------------------------------------------------------

def unaligned(x):
    """The same values one byte off the natural alignment of float32."""
    raw = np.zeros(x.nbytes + 1, np.uint8)
    view = raw[1:].view(np.float32).reshape(x.shape)
    view[...] = x
    return view


def step_sliced(x):
    """x[:, :, ::2, :] for states, the same step on the second (or only) axis elsewhere."""
    axis = 2 if x.ndim == 4 else min(1, x.ndim - 1)
    wide = np.zeros(x.shape[:axis] + (2 * x.shape[axis],) + x.shape[axis + 1:], np.float32)
    index = (slice(None),) * axis + (slice(None, None, 2),)
    wide[index] = x
    return wide[index]


def reversed_last(x):
    flipped = np.ascontiguousarray(np.flip(x, -1))
    return flipped[..., ::-1]


def reversed_all(x):
    flipped = np.ascontiguousarray(x[(slice(None, None, -1),) * x.ndim])
    return flipped[(slice(None, None, -1),) * x.ndim]


def read_only(x):
    x = x.copy()
    x.flags.writeable = False
    return x


def broadcast_batch(x):
    """Every sample the same, the batch axis with stride 0."""
    return np.broadcast_to(x[:1], x.shape)


class Sub(np.ndarray):
    pass


@pytest.mark.parametrize("layout", [
    np.asfortranarray, step_sliced, reversed_last, reversed_all, read_only, unaligned, broadcast_batch,
    lambda x: x.view(Sub),
], ids=["fortran", "step", "reversed-last", "reversed-all", "read-only", "unaligned", "broadcast", "subclass"])
@pytest.mark.parametrize("height, width", [(5, 5), (3, 4)])
def test_any_layout_gives_the_result_of_its_contiguous_copy(layout, height, width):
    arrays = [layout(x) for x in make_batch(3, 2, height, width)]
    wanted = augment_symmetries(*[np.ascontiguousarray(x) for x in arrays])
    for actual, want in zip(augment_symmetries(*arrays), wanted):
        assert_bits_equal(actual, want)


def test_mixed_layouts_in_one_call():
    base = make_batch(4, 3, 6, 6)
    layouts = [np.asfortranarray, step_sliced, reversed_all, unaligned, read_only, np.asfortranarray,
               reversed_last, step_sliced]
    arrays = [layout(x) for layout, x in zip(layouts, base)]
    for actual, wanted in zip(augment_symmetries(*arrays), expected(*base)):
        assert_bits_equal(actual, wanted)


def test_the_same_array_may_be_passed_twice():
    arrays = make_batch(2, 1, 4, 4)
    arrays[4] = arrays[2]
    arrays[5] = arrays[3]
    out = augment_symmetries(*arrays)
    assert np.array_equal(out[2], out[4]) and np.array_equal(out[3], out[5])
    assert not np.shares_memory(out[2], out[4])
    assert not np.shares_memory(out[3], out[5])


def test_values_move_bit_for_bit():
    words = np.array([0x7FC00001, 0xFFA00000, 0x7F800001, 0x80000000, 0x00000001, 0xFF800000,
                      0x7FFFFFFF, 0x3F800000, 0xFFC12345], np.uint32)
    rng = np.random.default_rng(3)
    batch, height, width = 2, 3, 3
    area = height * width

    def patterned(shape):
        return words[rng.integers(0, len(words), shape)].view(np.float32)

    arrays = [patterned(shape) for shape in [(batch, 2, height, width), (batch, 4), (batch, area + 1), (batch,),
                                             (batch, area + 1), (batch,), (batch, height, width), (batch,)]]
    # The reference turns the raw words, so no float ever passes through NumPy's arithmetic.
    wanted = expected(*[x.view(np.uint32) for x in arrays])
    for actual, want in zip(augment_symmetries(*arrays), wanted):
        assert np.array_equal(actual.view(np.uint32), want)


# --- empty dimensions ------------------------------------------------------------------

@pytest.mark.parametrize("batch, planes, features, height, width, with_pass", [
    (0, 2, 3, 5, 5, True),
    (0, 2, 3, 4, 6, False),
    (3, 0, 3, 5, 5, True),
    (3, 2, 0, 5, 5, False),
    (0, 0, 0, 3, 3, True),
    (2, 2, 2, 0, 0, True),
    (2, 2, 2, 0, 3, False),
])
def test_empty_dimensions_keep_their_place(batch, planes, features, height, width, with_pass):
    arrays = make_batch(batch, planes, height, width, features=features, with_pass=with_pass)
    out = augment_symmetries(*arrays)
    for actual, wanted in zip(out, expected(*arrays)):
        assert_bits_equal(actual, wanted)


def test_checks_still_run_on_an_empty_batch():
    arrays = make_batch(0, 1, 4, 4)
    arrays[2] = np.zeros((0, 18), np.float32)
    arrays[4] = np.zeros((0, 18), np.float32)
    with pytest.raises(ValueError, match="^go policies must have board_area or board_area \\+ 1 actions$"):
        augment_symmetries(*arrays)


# --- errors --------------------------------------------------------------------------

def replaced(arrays, **changes):
    arrays = list(arrays)
    for name, value in changes.items():
        arrays[NAMES.index(name)] = value
    return arrays


def zeros(*shape):
    return np.zeros(shape, np.float32)


GOOD = make_batch(2, 2, 3, 3)


NOT_ARRAY = "object is not an instance of 'ndarray'"
NATIVE = "<" if sys.byteorder == "little" else ">"
FOREIGN, FOREIGN_NAME = (">", "big-endian") if sys.byteorder == "little" else ("<", "little-endian")


def kinds(required, got):
    return f" (float32 with {required} required, got {got})"


@pytest.mark.parametrize("changes, name, given, detail", [
    ({"states": GOOD[0].tolist()}, "states", "'list'", ""),
    ({"states": GOOD[0].astype(np.float64)}, "states", "'ndarray'",
     kinds("4 dimensions", "float64 with 4 dimensions")),
    ({"states": GOOD[0].astype(FOREIGN + "f4")}, "states", "'ndarray'",
     kinds("4 dimensions", f"{FOREIGN_NAME} float32 with 4 dimensions")),
    ({"states": GOOD[0][0]}, "states", "'ndarray'", kinds("4 dimensions", "float32 with 3 dimensions")),
    ({"global_inputs": 1.0}, "global_inputs", "'float'", ""),
    ({"global_inputs": GOOD[1].astype(np.complex64)}, "global_inputs", "'ndarray'",
     kinds("2 dimensions", "complex64 with 2 dimensions")),
    ({"policies": GOOD[2].astype(np.float16)}, "policies", "'ndarray'",
     kinds("2 dimensions", "float16 with 2 dimensions")),
    ({"values": GOOD[3].reshape(2, 1)}, "values", "'ndarray'", kinds("1 dimension", "float32 with 2 dimensions")),
    ({"values": GOOD[3].reshape(2, 1).astype(np.float64)}, "values", "'ndarray'",
     kinds("1 dimension", "float64 with 2 dimensions")),
    ({"values": np.array(1.0, np.float32)}, "values", "'ndarray'", kinds("1 dimension", "float32 with 0 dimensions")),
    ({"values": GOOD[3].astype(FOREIGN + "f8")}, "values", "'ndarray'",
     kinds("1 dimension", f"{FOREIGN_NAME} float64 with 1 dimension")),
    ({"opponent_policies": GOOD[4].astype(np.int32)}, "opponent_policies", "'ndarray'",
     kinds("2 dimensions", "int32 with 2 dimensions")),
    ({"opponent_policy_masks": np.float32(1)}, "opponent_policy_masks", "'float32'", ""),
    ({"ownership": GOOD[0]}, "ownership", "'ndarray'", kinds("3 dimensions", "float32 with 4 dimensions")),
    ({"ownership": GOOD[0].astype(NATIVE + "f4")}, "ownership", "'ndarray'",
     kinds("3 dimensions", "float32 with 4 dimensions")),
    ({"score_differences": GOOD[7].view(Sub).astype(np.float64)}, "score_differences", "'Sub'",
     kinds("1 dimension", "float64 with 1 dimension")),
    # the first offending argument in parameter order is the one reported
    ({"values": [1.0, 2.0], "policies": GOOD[2].astype(np.float64)}, "policies", "'ndarray'",
     kinds("2 dimensions", "float64 with 2 dimensions")),
    ({"score_differences": [], "ownership": zeros(2, 4, 4), "global_inputs": GOOD[1][:1]},
     "score_differences", "'list'", ""),
])
def test_arguments_that_are_not_float32_arrays_of_their_dimension(changes, name, given, detail):
    with pytest.raises(TypeError) as caught:
        augment_symmetries(*replaced(GOOD, **changes))
    assert str(caught.value) == f"argument '{name}': {given} {NOT_ARRAY}{detail}"


def test_float32_in_the_machine_byte_order_spelled_out_is_accepted():
    arrays = [x.astype(NATIVE + "f4") for x in GOOD]
    for actual, wanted in zip(augment_symmetries(*arrays), expected(*GOOD)):
        assert_bits_equal(actual, wanted)


def test_none_is_named_as_none():
    with pytest.raises(TypeError) as caught:
        augment_symmetries(*replaced(GOOD, ownership=None))
    assert str(caught.value) == "argument 'ownership': 'None' is not an instance of 'ndarray'"


def test_binding_errors():
    with pytest.raises(TypeError, match=r"^augment_symmetries\(\) missing 1 required positional argument: "
                                        r"'score_differences'$"):
        augment_symmetries(*GOOD[:7])
    with pytest.raises(TypeError, match=r"^augment_symmetries\(\) takes 8 positional arguments but 9 were given$"):
        augment_symmetries(*GOOD, GOOD[0])
    with pytest.raises(TypeError, match=r"^augment_symmetries\(\) got an unexpected keyword argument 'state'$"):
        augment_symmetries(state=GOOD[0], **dict(zip(NAMES[1:], GOOD[1:])))


def test_arguments_by_keyword():
    out = augment_symmetries(**dict(zip(reversed(NAMES), reversed(GOOD))))
    for actual, wanted in zip(out, expected(*GOOD)):
        assert_bits_equal(actual, wanted)


BATCH_MESSAGE = "all inputs must have the same batch dimension"
OWNERSHIP_MESSAGE = "ownership must match the board height and width from states"
ACTIONS_MESSAGE = "policies and opponent_policies must have the same action dimension"
AREA_MESSAGE = "go policies must have board_area or board_area + 1 actions"


@pytest.mark.parametrize("changes, message", [
    *[({name: zeros(3, *GOOD[i].shape[1:])}, BATCH_MESSAGE) for i, name in enumerate(NAMES) if i > 0],
    ({"ownership": zeros(2, 3, 4)}, OWNERSHIP_MESSAGE),
    ({"opponent_policies": zeros(2, 9)}, ACTIONS_MESSAGE),
    ({"policies": zeros(2, 11), "opponent_policies": zeros(2, 11)}, AREA_MESSAGE),
    ({"policies": zeros(2, 8), "opponent_policies": zeros(2, 8)}, AREA_MESSAGE),
    # an earlier check wins
    ({"score_differences": zeros(1), "ownership": zeros(2, 4, 4)}, BATCH_MESSAGE),
    ({"ownership": zeros(2, 4, 4), "opponent_policies": zeros(2, 9)}, OWNERSHIP_MESSAGE),
    ({"policies": zeros(2, 11), "opponent_policies": zeros(2, 12)}, ACTIONS_MESSAGE),
])
def test_shape_errors_in_their_order(changes, message):
    with pytest.raises(ValueError) as caught:
        augment_symmetries(*replaced(GOOD, **changes))
    assert str(caught.value) == message


def test_ownership_transposed_on_an_oblong_board():
    arrays = make_batch(2, 1, 3, 5)
    arrays[6] = zeros(2, 5, 3)
    with pytest.raises(ValueError, match=f"^{OWNERSHIP_MESSAGE}$"):
        augment_symmetries(*arrays)


def test_a_type_error_comes_before_a_shape_error():
    with pytest.raises(TypeError, match="argument 'score_differences'"):
        augment_symmetries(*replaced(GOOD, values=zeros(5), score_differences=[0.0, 0.0]))


# --- the outputs ---------------------------------------------------------------------

def test_outputs_are_new_writeable_contiguous_float32_arrays():
    arrays = make_batch(3, 2, 4, 4)
    kept = [x.copy() for x in arrays]
    out = augment_symmetries(*arrays)
    assert type(out) is tuple and len(out) == 8
    for x in out:
        assert type(x) is np.ndarray
        assert x.dtype == np.float32
        assert x.flags.c_contiguous and x.flags.writeable and x.flags.aligned
    for i, x in enumerate(out):
        assert not any(np.shares_memory(x, given) for given in arrays)
        assert not any(np.shares_memory(x, other) for j, other in enumerate(out) if j != i)
    for x in out:
        x[...] = 7.0
    for given, before in zip(arrays, kept):
        assert_bits_equal(given, before)
    assert all((x == 7.0).all() for x in out)


def test_outputs_outlive_their_inputs():
    arrays = make_batch(2, 2, 3, 3)
    wanted = expected(*arrays)
    out = augment_symmetries(*arrays)
    del arrays
    gc.collect()
    for actual, want in zip(out, wanted):
        assert_bits_equal(actual, want)


def test_signature():
    assert str(inspect.signature(augment_symmetries)) == f"({', '.join(NAMES)})"
    assert augment_symmetries.__module__ == "quovel_go"
    assert quovel_go.__all__.index("augment_symmetries") == quovel_go.__all__.index("GameOutcome") + 1 + (
        "GtpEngine" in quovel_go.__all__)


def test_no_reference_is_kept_or_lost():
    arrays = make_batch(2, 2, 3, 3)
    bad = replaced(arrays, score_differences=zeros(3))
    wrong_type = replaced(arrays, ownership=[0.0])
    counts = [sys.getrefcount(x) for x in arrays]
    for _ in range(200):
        out = augment_symmetries(*arrays)
        assert all(sys.getrefcount(x) == 2 for x in out)
        with pytest.raises(ValueError):
            augment_symmetries(*bad)
        with pytest.raises(TypeError):
            augment_symmetries(*wrong_type)
    del out
    assert [sys.getrefcount(x) for x in arrays] == counts


def run_isolated(code):
    """Runs code in a fresh interpreter with the module under test; returns its result."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=120)


def test_output_memory_is_freed_with_the_arrays():
    result = run_isolated("""
        import os, numpy as np, quovel_go
        def rss():
            with open("/proc/self/statm") as f:
                return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        x = np.ones((64, 16, 16, 16), np.float32)     # 8 MiB of augmented states per call
        arrays = [x, np.ones((64, 1), np.float32), np.ones((64, 256), np.float32), np.ones(64, np.float32),
                  np.ones((64, 256), np.float32), np.ones(64, np.float32), np.ones((64, 16, 16), np.float32),
                  np.ones(64, np.float32)]
        quovel_go.augment_symmetries(*arrays)
        before = rss()
        for _ in range(40):
            out = quovel_go.augment_symmetries(*arrays)
            del out
        print((rss() - before) // 2**20)
    """)
    assert result.returncode == 0, result.stderr
    assert int(result.stdout) < 100  # 40 leaked calls would hold over 300 MiB


def test_a_batch_too_large_for_memory_raises_memory_error():
    result = run_isolated("""
        import numpy as np, quovel_go, sys
        batch = 2**50
        def big(*shape):
            return np.broadcast_to(np.zeros((1,) * len(shape), np.float32), (batch,) + shape)
        # the states output is empty, so the refusal comes after one allocation succeeded
        arrays = [big(0, 2, 2), big(3), big(5), big(), big(5), big(), big(2, 2), big()]
        counts = [sys.getrefcount(a) for a in arrays]
        for _ in range(3):
            try:
                quovel_go.augment_symmetries(*arrays)
            except MemoryError:
                pass
            else:
                raise SystemExit("no MemoryError")
        assert [sys.getrefcount(a) for a in arrays] == counts
        small = [np.zeros((1,) + a.shape[1:], np.float32) for a in arrays]
        print(quovel_go.augment_symmetries(*small)[0].shape)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "(8, 0, 2, 2)"


@pytest.mark.parametrize("batch", [2**60, 2**59], ids=["elements", "bytes"])
def test_an_output_size_that_overflows_is_an_internal_error(batch):
    result = run_isolated(f"""
        import numpy as np, quovel_go
        batch = {batch}
        def big(*shape):
            return np.broadcast_to(np.zeros((1,) * len(shape), np.float32), (batch,) + shape)
        arrays = [big(1, 1, 1), big(0), big(1), big(), big(1), big(), big(1, 1), big()]
        try:
            quovel_go.augment_symmetries(*arrays)
        except Exception as error:
            raise SystemExit(f"ordinary exception {{error!r}}")
        except BaseException as error:
            print(type(error).__name__, error)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("InternalError size of")
    assert "stopped on an internal error" in result.stderr
