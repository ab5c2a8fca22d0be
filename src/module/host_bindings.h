// The host runtime's callables and attributes that RegisterInstancesDict binds, by name.
#pragma once

// X(enum name, module, dotted attribute path), in binding order.
#define QV_HOST_BINDINGS(X)                                                                        \
    X(SpriteData_load_images, "zel6", "SpriteData_load_images")                                    \
    X(BackgroundData_load_images, "zel6", "BackgroundData_load_images")                            \
    X(Room_Compile, "zel6", "Room_Compile")                                                        \
    X(Room_Create, "zel6", "Room_Create")                                                          \
    X(Room_InitializeBackgrounds, "zel6", "Room_InitializeBackgrounds")                            \
    X(Room_AddInstance, "zel6", "Room_AddInstance")                                                \
    X(Room_AddDrawnInstance, "zel6", "Room_AddDrawnInstance")                                      \
    X(Room_ResortDrawnObjects, "zel6", "Room_ResortDrawnObjects")                                  \
    X(Room_SetBackgroundIndex, "zel6", "Room_SetBackgroundIndex")                                  \
    X(Room_StepAlarms, "zel6", "Room_StepAlarms")                                                  \
    X(Room_MoveInstances, "zel6", "Room_MoveInstances")                                            \
    X(Room_HandleCollisions, "zel6", "Room_HandleCollisions")                                      \
    X(Room_StepEvents, "zel6", "Room_StepEvents")                                                  \
    X(Room_DrawBackgrounds, "zel6", "Room_DrawBackgrounds")                                        \
    X(Room_RenderBackground, "zel6", "Room_RenderBackground")                                      \
    X(Room_Leave, "zel6", "Room_Leave")                                                            \
    X(Room_MouseButtonDown, "zel6", "Room_MouseButtonDown")                                        \
    X(Room_MouseButtonUp, "zel6", "Room_MouseButtonUp")                                            \
    X(Room_HandleKeyrelease, "zel6", "Room_HandleKeyrelease")                                      \
    X(Room_HandleKeypress, "zel6", "Room_HandleKeypress")                                          \
    X(draw_sprite_ext, "zelapi", "draw_sprite_ext")                                                \
    X(py_ParticleSystem, "zelapi", "py_ParticleSystem")                                            \
    X(py_draw_props, "zelapi", "py_draw_props")                                                    \
    X(py_self_stack, "zelapi", "py_self_stack")                                                    \
    X(pygame_draw_rect, "zelapi", "pygame.draw.rect")                                              \
    X(pygame_Surface, "zelapi", "pygame.Surface")

namespace qv {

// Each enumerator is the index of one host binding: host() uses it both for the bound object in
// the module state's bindings and for the module and path in kBindingPlaces that its error message
// names. That table is expanded from the same QV_HOST_BINDINGS list, so a row added, removed or
// moved there shifts both alike, and no number is written by hand.
enum class HostFn {
// Keeps only the first column of a row. It has to be a unique C++ identifier, while the path may
// hold dots: pygame_draw_rect stands for "pygame.draw.rect", which resolve() walks one attribute
// at a time.
#define QV_HOST_ENUM(name, module, path) name,
    // Without initialisers the values run from 0 in list order: SpriteData_load_images is 0,
    // Room_Compile 2 and pygame_Surface 25, which makes count 26. As count gives kBindingPlaces
    // its size, it must stay last and is no binding itself: passed to host(), it would index one
    // past the table's end.
    QV_HOST_BINDINGS(QV_HOST_ENUM)
#undef QV_HOST_ENUM
        count
};

} // namespace qv
