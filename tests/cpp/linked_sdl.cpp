// The C++ tests link SDL themselves: the table of SDL functions is bound to that SDL before
// any test runs.
#include "module/sdl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class LinkedSdl : public ::testing::Environment {
  public:
    void SetUp() override {
        SDL_version linked;
        SDL_GetVersion(&linked); // a direct call, so the linker keeps SDL
        const char *missing = qv::sdl::bind(RTLD_DEFAULT);
        ASSERT_TRUE(missing == nullptr) << missing;
    }
};

const auto *const kLinkedSdl = ::testing::AddGlobalTestEnvironment(new LinkedSdl);

} // namespace
