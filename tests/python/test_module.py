import importlib
import importlib.util
import sys
import types

import pytest

import quovel_go

ALL_IN_ORDER = [
    "Board", "Game", "Move", "GameOutcome", "GtpEngine", "augment_symmetries",
    "BLACK", "WHITE", "SPATIAL_INPUT_PLANES", "GLOBAL_INPUT_FEATURES",
]
SET_BY_INTERPRETER = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}


def test_all_lists_the_names_in_start_up_order():
    assert quovel_go.__all__ == ALL_IN_ORDER


def test_module_has_nothing_beyond_all():
    assert set(vars(quovel_go)) - set(quovel_go.__all__) - {"__all__"} <= SET_BY_INTERPRETER
    for name in quovel_go.__all__:
        assert hasattr(quovel_go, name)


def test_doc_is_an_empty_string():
    assert quovel_go.__doc__ == ""


@pytest.mark.parametrize("name, value", [
    ("BLACK", 1), ("WHITE", -1), ("SPATIAL_INPUT_PLANES", 18), ("GLOBAL_INPUT_FEATURES", 10),
])
def test_constants(name, value):
    constant = getattr(quovel_go, name)
    assert type(constant) is int
    assert constant == value


def test_classes_live_in_builtins_and_functions_in_the_module():
    assert quovel_go.Board.__module__ == "builtins"
    assert quovel_go.augment_symmetries.__module__ == "quovel_go"


def fresh_module():
    """A new module object from the same definition, without touching sys.modules."""
    module_spec = importlib.util.find_spec("quovel_go")
    return module_spec, importlib.util.module_from_spec(module_spec)


def test_reimport_shares_the_classes_but_not_the_rest():
    saved = sys.modules.pop("quovel_go")
    try:
        again = importlib.import_module("quovel_go")
    finally:
        sys.modules["quovel_go"] = saved
    assert again is not saved
    assert again.Board is saved.Board
    assert again.__all__ == saved.__all__
    assert again.__all__ is not saved.__all__


def test_existing_all_list_is_extended():
    module_spec, module = fresh_module()
    module.__all__ = ["before"]
    module_spec.loader.exec_module(module)
    assert module.__all__[0] == "before"
    assert module.__all__[1:] == quovel_go.__all__


def test_all_of_a_list_subclass_is_used():
    class Names(list):
        pass

    module_spec, module = fresh_module()
    module.__all__ = Names()
    module_spec.loader.exec_module(module)
    assert type(module.__all__) is Names
    assert module.__all__ == quovel_go.__all__


@pytest.mark.parametrize("all_names, type_name", [(("Board",), "tuple"), (None, "NoneType")])
def test_all_that_is_not_a_list_aborts_the_start_up(all_names, type_name):
    module_spec, module = fresh_module()
    module.__all__ = all_names
    with pytest.raises(TypeError, match=rf"^'{type_name}' object is not an instance of 'list'$"):
        module_spec.loader.exec_module(module)
    assert not hasattr(module, "Board")


def test_failed_read_of_all_aborts_with_that_error():
    class Module(types.ModuleType):
        @property
        def __all__(self):
            raise KeyError("no names")

    module_spec, module = fresh_module()
    module.__class__ = Module
    with pytest.raises(KeyError, match="no names"):
        module_spec.loader.exec_module(module)


def test_name_enters_all_before_the_attribute_is_set():
    class Module(types.ModuleType):
        def __setattr__(self, name, value):
            if name == "Board":
                raise RuntimeError(f"refusing {name}; __all__ is {self.__all__}")
            super().__setattr__(name, value)

    module_spec, module = fresh_module()
    module.__class__ = Module
    with pytest.raises(RuntimeError, match=r"refusing Board; __all__ is \['Board'\]"):
        module_spec.loader.exec_module(module)
    assert module.__all__ == ["Board"]
