// The SDL table: bound all or nothing, so a library without SDL leaves it as it was.
#include "module/sdl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SdlTable, ALibraryWithoutSdlLeavesTheTableAsItWas) {
    const auto upper_blit = qv::sdl::api.UpperBlit;
    void *libm = dlopen("libm.so.6", RTLD_LAZY);
    ASSERT_NE(libm, nullptr) << dlerror();
    const char *missing = qv::sdl::bind(libm);
    dlclose(libm);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(std::string(missing).rfind("no SDL_", 0), 0u) << missing; // names the function
    EXPECT_EQ(qv::sdl::api.UpperBlit, upper_blit);
    EXPECT_NE(qv::sdl::api.UpperBlit, nullptr);
}

TEST(SdlTable, ALibraryNotLoadedIsRefused) {
    const char *failure = qv::sdl::bind_through("/nonexistent/surface.so");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(std::string(failure), "pygame's module is not loaded");
}

} // namespace
