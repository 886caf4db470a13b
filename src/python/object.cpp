/*
 * Builds the module's TypeError messages from an object's qualified type name. It also makes heap
 * types from ClassSpec descriptions, turning a failure into a RuntimeError caused by the
 * interpreter's own error.
 */
#include "object.h"

#include "refs.h"

namespace quovel::python {

void set_not_instance_error(PyObject* object, const char* class_name, const char* detail) {
    Ref type_name = Ref::steal(PyType_GetQualName(Py_TYPE(object)));
    // If the type name cannot be read, that error is left set in place of the TypeError.
    if (!type_name) return;
    if (detail == nullptr) {
        PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%s'", type_name.get(), class_name);
        return;
    }
    PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%s' (%s)", type_name.get(), class_name, detail);
}

void set_not_instance_or_none_error(PyObject* object, const char* class_name) {
    if (object == Py_None) {
        PyErr_Format(PyExc_TypeError, "'None' is not an instance of '%s'", class_name);
        return;
    }
    set_not_instance_error(object, class_name);
}

PyTypeObject* create_type(const ClassSpec& class_spec) {
    PyType_Spec type_spec = {
        .name = class_spec.qualified_name,
        .basicsize = class_spec.basic_size,
        .itemsize = 0,
        .flags = static_cast<unsigned>(Py_TPFLAGS_DEFAULT |
                                       (class_spec.instantiable ? 0 : Py_TPFLAGS_DISALLOW_INSTANTIATION)),
        .slots = class_spec.slots,
    };
    PyObject* type = PyType_FromSpec(&type_spec);
    if (type != nullptr) return reinterpret_cast<PyTypeObject*>(type);
    // The original exception is taken out before the RuntimeError is raised, then attached as its
    // cause so that both appear in the traceback.
    Ref cause = Ref::steal(PyErr_GetRaisedException());
    PyErr_Format(PyExc_RuntimeError, "An error occurred while initializing class %s", class_spec.name);
    Ref error = Ref::steal(PyErr_GetRaisedException());
    PyException_SetCause(error.get(), cause.release());
    PyErr_SetRaisedException(error.release());
    return nullptr;
}

}  // namespace quovel::python
