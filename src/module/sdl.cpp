#include "module/sdl.h"

#include <dlfcn.h>

namespace qv::sdl {

Api api;

const char *bind(void *handle) {
    Api found;
#define QV_SDL_FIND(name)                                                                          \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, "SDL_" #name));              \
    if (found.name == nullptr)                                                                     \
        return "no SDL_" #name " in the SDL found";
    QV_SDL_FUNCTIONS(QV_SDL_FIND)
#undef QV_SDL_FIND
    api = found;
    return nullptr;
}

const char *bind_through(const char *path) {
    // RTLD_NOLOAD: only a library already in the process; the handle is a reference to it
    // that is given back below (pygame's own reference keeps it and its SDL loaded).
    void *handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return "pygame's module is not loaded";
    const char *missing = bind(handle);
    dlclose(handle);
    return missing;
}

} // namespace qv::sdl
