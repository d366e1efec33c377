// Private library loading: a missing file is named in the error, and a
// missing function is found as nullptr.
#include "core/platform_library.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QtGlobal>

namespace ivora {
namespace {

TEST(PlatformLibrary, MissingFileIsNamedInTheError) {
    const std::string path = "no/such/folder/libnothing.so";
    try {
        PlatformLibrary library(path);
        FAIL() << path << " was loaded";
    } catch (const OsError& error) {
        EXPECT_NE(std::string(error.what()).find("libnothing"), std::string::npos) << error.what();
    }
}

#ifdef Q_OS_LINUX
TEST(PlatformLibrary, FindsFunctionsByNameAndNothingForMissingOnes) {
    const PlatformLibrary library("libm.so.6");
    const auto cosine = library.find<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.find<void (*)()>("no_such_function"), nullptr);
}
#endif

}  // namespace
}  // namespace ivora
