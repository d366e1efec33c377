// Device-error guard, work-mode names and the language property.
#include "core/errors.h"
#include "core/shell_types.h"

#include <gtest/gtest.h>

using namespace ivora;

TEST(DeviceErrorsHandler, AbsorbsExactlyDeviceErrors) {
    DeviceErrorsHandler handler;
    bool after = false;
    handler.run([] { throw RuntimeError("lost"); });
    after = true;
    EXPECT_TRUE(after);
    EXPECT_FALSE(handler.all_ok());
    EXPECT_EQ(handler.last_error(), "lost");
    bool ran = false;
    handler.run([&] { ran = true; });
    EXPECT_TRUE(ran);
    handler.reset_error();
    EXPECT_TRUE(handler.all_ok());
    EXPECT_EQ(handler.last_error(), "");

    handler.run([] { throw OsError("port"); });
    EXPECT_FALSE(handler.all_ok());
    handler.reset_error();
    EXPECT_THROW(handler.run([] { throw ValueError("bad"); }), ValueError);
    EXPECT_THROW(handler.run([] { throw NotImplementedError("no"); }), NotImplementedError);
    EXPECT_TRUE(handler.all_ok());
}

TEST(DeviceErrorsHandler, RefusesNesting) {
    DeviceErrorsHandler handler;
    try {
        handler.run([&] { handler.run([] {}); });
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "You should not use more that one nesting level");
    }
    bool ran = false;
    handler.run([&] { ran = true; });  // the guard is usable again
    EXPECT_TRUE(ran);
}

TEST(ShellTypes, WorkModesLanguageVersion) {
    for (WorkMode mode : {WorkMode::compare, WorkMode::write, WorkMode::test})
        EXPECT_EQ(work_mode_from_string(to_string(mode)), mode) << to_string(mode).toStdString();
    EXPECT_FALSE(work_mode_from_string("bogus"));
    EXPECT_EQ(application_language(), Language::ru);
    // Both directions: a setter that always chose one language would fail one of them.
    set_application_language(Language::en);
    EXPECT_EQ(application_language(), Language::en);
    set_application_language(Language::ru);
    EXPECT_EQ(application_language(), Language::ru);
    EXPECT_EQ(Version::full(), IVORA_VERSION) << "the project's version in CMakeLists.txt";
}
