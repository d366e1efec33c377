// Device-error guard and the failure wrapper of user commands.
#include "core/errors.h"
#include "fake_dialogs.h"
#include "shell/shell_types.h"

#include <gtest/gtest.h>

using namespace ivora;

TEST(DeviceErrorsHandler, AbsorbsExactlyDeviceErrors) {
    DeviceErrorsHandler handler;
    bool after = false;
    handler.run([] { throw RuntimeError("lost"); });
    after = true;
    EXPECT_TRUE(after);
    EXPECT_FALSE(handler.all_ok());
    bool ran = false;
    handler.run([&] { ran = true; });
    EXPECT_TRUE(ran);
    handler.reset_error();
    EXPECT_TRUE(handler.all_ok());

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

TEST(ShowException, ShowsTheMessageAndReturnsErrorCode) {
    test_support::FakeDialogs fake;
    auto wrapped = show_exception(
        [](int x) -> int {
            if (x < 0) throw ValueError("bad");
            return x * 2;
        },
        "Title", "Text");
    const auto ok = wrapped(4);
    ASSERT_FALSE(is_error(ok));
    EXPECT_EQ(std::get<0>(ok), 8);
    const auto failed = wrapped(-1);
    EXPECT_TRUE(is_error(failed));
    EXPECT_EQ(std::get<1>(failed), ERROR_CODE);
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].title, "Title");
    EXPECT_EQ(fake.shown[0].text, "Text");
    EXPECT_EQ(fake.shown[0].informative_text, "bad\n...");
    EXPECT_EQ(fake.shown[0].icon, QMessageBox::Warning);

    auto long_failure = show_exception([] { throw RuntimeError(std::string(600, 'x')); }, "T", "X");
    EXPECT_TRUE(is_error(long_failure()));
    EXPECT_EQ(fake.shown[1].informative_text, QString(512, 'x') + "\n...");
}

TEST(ShellTypes, WorkModesLanguageVersion) {
    EXPECT_EQ(work_mode_from_string("write"), WorkMode::write);
    EXPECT_FALSE(work_mode_from_string("bogus"));
    EXPECT_EQ(application_language(), Language::ru);
    set_application_language(Language::en);
    EXPECT_EQ(application_language(), Language::en);
    EXPECT_EQ(Version::full(), "1.1.2");
}
