/*
 * Builds the extension module and holds the table pointer that its hooks go through.
 * Initialisation imports that table first, then binds pygame, and only then creates the module and
 * adds the four function tables to it. Apart from two hooks that just forward to the table, the
 * code here counts allocations: a scope object swaps Python's allocators for counting wrappers,
 * the callable runs, and the scope's end puts the saved allocators back. The wrappers and the
 * scope share one global record, so one count can run at a time.
 */
#include "testhooks/hooks.h"

#include "module/surface.h"

namespace qv::hooks {

namespace {

// Null until PyInit_quorvel_testhooks fills it, which happens before Python can reach a hook;
// api() dereferences it unchecked.
const TesthooksApi *g_api = nullptr;

PyModuleDef testhooks_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "quorvel_testhooks",
    .m_doc = "Private test and benchmark hooks of quorvel; never installed.",
    .m_size = -1,
};

PyObject *state(PyObject *, PyObject *) {
    return api().module_state();
}

PyObject *bindings(PyObject *, PyObject *) {
    return api().host_bindings();
}

// Python's memory and object allocators, wrapped to count the blocks asked for while
// count_allocations runs its callable; each wrapper hands the call on to the allocator it
// replaced.
struct Counting {
    PyMemAllocatorEx mem{}, obj{};
    size_t blocks = 0;
};
// A non-null mem.malloc here also marks a count as running.
Counting g_counting;

void *counted_malloc(void *ctx, size_t n) {
    ++g_counting.blocks;
    auto *a = static_cast<PyMemAllocatorEx *>(ctx);
    return a->malloc(a->ctx, n);
}
void *counted_calloc(void *ctx, size_t count, size_t n) {
    ++g_counting.blocks;
    auto *a = static_cast<PyMemAllocatorEx *>(ctx);
    return a->calloc(a->ctx, count, n);
}
void *counted_realloc(void *ctx, void *p, size_t n) {
    // A resize counts as a new request, even if the block stays in place: one malloc, two reallocs
    // and a free give 3.
    ++g_counting.blocks;
    auto *a = static_cast<PyMemAllocatorEx *>(ctx);
    return a->realloc(a->ctx, p, n);
}
void counted_free(void *ctx, void *p) {
    auto *a = static_cast<PyMemAllocatorEx *>(ctx);
    a->free(a->ctx, p);
}

// Restores the allocators at the end of the count, whatever the callable did.
class CountingScope {
  public:
    // The originals must be saved before the wrappers go in, because each wrapper's ctx points at
    // its saved allocator and is followed on the very first call. The raw domain is left alone, so
    // its requests are not counted.
    CountingScope() {
        PyMem_GetAllocator(PYMEM_DOMAIN_MEM, &g_counting.mem);
        PyMem_GetAllocator(PYMEM_DOMAIN_OBJ, &g_counting.obj);
        g_counting.blocks = 0;
        PyMemAllocatorEx mem{&g_counting.mem, counted_malloc, counted_calloc, counted_realloc,
                             counted_free};
        PyMemAllocatorEx obj{&g_counting.obj, counted_malloc, counted_calloc, counted_realloc,
                             counted_free};
        PyMem_SetAllocator(PYMEM_DOMAIN_MEM, &mem);
        PyMem_SetAllocator(PYMEM_DOMAIN_OBJ, &obj);
    }
    ~CountingScope() {
        PyMem_SetAllocator(PYMEM_DOMAIN_MEM, &g_counting.mem);
        PyMem_SetAllocator(PYMEM_DOMAIN_OBJ, &g_counting.obj);
        // Clearing the record lets the next count_allocations pass its check.
        g_counting.mem = g_counting.obj = PyMemAllocatorEx{};
    }
    CountingScope(const CountingScope &) = delete;
    CountingScope &operator=(const CountingScope &) = delete;
};

PyObject *count_allocations(PyObject *, PyObject *fn) {
    return guard([&] {
        QV_REQUIRE(!g_counting.mem.malloc, PyExc_RuntimeError,
                   "count_allocations() cannot run inside itself");
        {
            // The inner block ends the scope before the result int is built, which keeps that int
            // out of the count.
            const CountingScope counting;
            Owned::check(PyObject_CallNoArgs(fn));
        }
        return Owned::check(PyLong_FromSize_t(g_counting.blocks));
    });
}

PyMethodDef module_hooks[] = {
    {"count_allocations", count_allocations, METH_O,
     "count_allocations(fn, /)\n--\n\nCalls fn() and gives the number of blocks that "
     "Python's memory and object allocators were asked for (malloc, calloc, realloc) while it "
     "ran."},
    {"state", state, METH_NOARGS,
     "state()\n--\n\nquorvel's module-wide scalar state as a dict: the display, its white, "
     "the view's scale, the frame counter."},
    {"bindings", bindings, METH_NOARGS,
     "bindings()\n--\n\nEvery host binding quorvel holds, by its dotted name; None where it "
     "is empty."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

const TesthooksApi &api() {
    return *g_api;
}

const char *text_arg(PyObject *o, const Signature &sig, size_t i) {
    QV_REQUIRE(PyUnicode_Check(o), PyExc_TypeError, "%s() argument '%s' must be str, not %.200s",
               sig.function, sig.name(i), type_name(o));
    // The UTF-8 text is cached inside the str object, so the pointer lasts only as long as `o`
    // does. Encoding fails on lone surrogates, with the error already set.
    const char *text = PyUnicode_AsUTF8(o);
    if (text == nullptr)
        throw_error();
    return text;
}

} // namespace qv::hooks

PyMODINIT_FUNC PyInit_quorvel_testhooks() {
    using namespace qv::hooks;
    // Imports quorvel, whose code every hook runs.
    g_api = static_cast<const qv::TesthooksApi *>(PyCapsule_Import(qv::kTesthooksApiCapsule, 0));
    if (g_api == nullptr || !qv::bind_pygame())
        return nullptr;
    qv::Owned module = qv::Owned::steal(PyModule_Create(&testhooks_module));
    // Testing `module` inside the loop also catches a failed PyModule_Create, on the first pass.
    for (PyMethodDef *table : {module_hooks, pixel_hooks, particle_hooks, room_hooks})
        if (!module || PyModule_AddFunctions(module.get(), table) < 0)
            return nullptr;
    return module.release();
}
