import sys

import quovel_go


def test_module_imports_on_python_314():
    assert sys.version_info >= (3, 14)
    assert quovel_go.__name__ == "quovel_go"
