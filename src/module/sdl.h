// SDL as quorvel calls it: every SDL function goes through one table, bound at start-up to
// the SDL library that pygame loaded. A pygame wheel carries its own SDL under a private
// name; binding to it keeps one SDL in the process, so surfaces, blit maps and allocations
// all belong to the same copy. The SDL headers give the types and signatures; the macros
// below turn each `SDL_Name(...)` call into a call through the table, so call sites read as
// SDL calls. Include this header instead of <SDL.h>.
#pragma once

#include <SDL.h>

// Every SDL function quorvel calls (SDL_BlitSurface and SDL_OutOfMemory are SDL's macros
// for UpperBlit and Error). A call of one missing here leaves an undefined symbol that stops
// the module's import ("undefined symbol: SDL_..."): add it to both lists.
#define QV_SDL_FUNCTIONS(X)                                                                        \
    X(ConvertSurface)                                                                              \
    X(ConvertSurfaceFormat)                                                                        \
    X(CreateRGBSurface)                                                                            \
    X(CreateRGBSurfaceFrom)                                                                        \
    X(DuplicateSurface)                                                                            \
    X(Error)                                                                                       \
    X(FillRect)                                                                                    \
    X(FreeSurface)                                                                                 \
    X(GetColorKey)                                                                                 \
    X(GetError)                                                                                    \
    X(GetPixelFormatName)                                                                          \
    X(GetRGB)                                                                                      \
    X(GetSurfaceAlphaMod)                                                                          \
    X(GetSurfaceBlendMode)                                                                         \
    X(GetSurfaceColorMod)                                                                          \
    X(HasColorKey)                                                                                 \
    X(InitSubSystem)                                                                               \
    X(LockSurface)                                                                                 \
    X(MapRGB)                                                                                      \
    X(MapRGBA)                                                                                     \
    X(MasksToPixelFormatEnum)                                                                      \
    X(SetColorKey)                                                                                 \
    X(SetPaletteColors)                                                                            \
    X(SetSurfaceAlphaMod)                                                                          \
    X(SetSurfaceBlendMode)                                                                         \
    X(UnlockSurface)                                                                               \
    X(UpperBlit)                                                                                   \
    X(free)                                                                                        \
    X(malloc)

namespace qv::sdl {

struct Api {
#define QV_SDL_SLOT(name) decltype(&::SDL_##name) name;
    QV_SDL_FUNCTIONS(QV_SDL_SLOT)
#undef QV_SDL_SLOT
};

extern Api api;

// Fills the table from the library that `handle` resolves symbols through: a handle of
// dlopen(), or RTLD_DEFAULT in a program linked with SDL. All or nothing: gives null when
// every function was found, else a message naming the first one missing (the table is then
// unchanged).
const char *bind(void *handle);

// Binds the table through the loaded shared object `path` (pygame's module that links SDL):
// its own SDL, whatever that library is named. Null on success, else what went wrong.
const char *bind_through(const char *path);

} // namespace qv::sdl

#define SDL_ConvertSurface (::qv::sdl::api.ConvertSurface)
#define SDL_ConvertSurfaceFormat (::qv::sdl::api.ConvertSurfaceFormat)
#define SDL_CreateRGBSurface (::qv::sdl::api.CreateRGBSurface)
#define SDL_CreateRGBSurfaceFrom (::qv::sdl::api.CreateRGBSurfaceFrom)
#define SDL_DuplicateSurface (::qv::sdl::api.DuplicateSurface)
#define SDL_Error (::qv::sdl::api.Error)
#define SDL_FillRect (::qv::sdl::api.FillRect)
#define SDL_FreeSurface (::qv::sdl::api.FreeSurface)
#define SDL_GetColorKey (::qv::sdl::api.GetColorKey)
#define SDL_GetError (::qv::sdl::api.GetError)
#define SDL_GetPixelFormatName (::qv::sdl::api.GetPixelFormatName)
#define SDL_GetRGB (::qv::sdl::api.GetRGB)
#define SDL_GetSurfaceAlphaMod (::qv::sdl::api.GetSurfaceAlphaMod)
#define SDL_GetSurfaceBlendMode (::qv::sdl::api.GetSurfaceBlendMode)
#define SDL_GetSurfaceColorMod (::qv::sdl::api.GetSurfaceColorMod)
#define SDL_HasColorKey (::qv::sdl::api.HasColorKey)
#define SDL_InitSubSystem (::qv::sdl::api.InitSubSystem)
#define SDL_LockSurface (::qv::sdl::api.LockSurface)
#define SDL_MapRGB (::qv::sdl::api.MapRGB)
#define SDL_MapRGBA (::qv::sdl::api.MapRGBA)
#define SDL_MasksToPixelFormatEnum (::qv::sdl::api.MasksToPixelFormatEnum)
#define SDL_SetColorKey (::qv::sdl::api.SetColorKey)
#define SDL_SetPaletteColors (::qv::sdl::api.SetPaletteColors)
#define SDL_SetSurfaceAlphaMod (::qv::sdl::api.SetSurfaceAlphaMod)
#define SDL_SetSurfaceBlendMode (::qv::sdl::api.SetSurfaceBlendMode)
#define SDL_UnlockSurface (::qv::sdl::api.UnlockSurface)
#define SDL_UpperBlit (::qv::sdl::api.UpperBlit)
#define SDL_free (::qv::sdl::api.free)
#define SDL_malloc (::qv::sdl::api.malloc)
