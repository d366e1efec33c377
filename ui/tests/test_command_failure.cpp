// The warning box of a failed operator command.
#include "ui/command_failure.h"

#include "core/errors.h"
#include "fake_dialogs.h"

#include <gtest/gtest.h>

using namespace ivora;

TEST(OperatorCommand, FailureShowsWhatFailedAndWhyAndSuccessShowsNothing) {
    test_support::FakeDialogs fake;
    bool ran = false;
    EXPECT_TRUE(run_operator_command(nullptr, "Title", "Text", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(fake.shown.empty());

    EXPECT_FALSE(run_operator_command(nullptr, "Title", "Text", [] { throw OperatorError("Нет эталона"); }));
    EXPECT_FALSE(run_operator_command(nullptr, "T", "X", [] { throw OperatorError(std::string(600, 'x')); }));
    ASSERT_EQ(fake.shown.size(), 2u);
    EXPECT_EQ(fake.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(fake.shown[0].title, "Title");
    EXPECT_EQ(fake.shown[0].text, "Text");
    EXPECT_EQ(fake.shown[0].informative_text, "Нет эталона");
    EXPECT_EQ(fake.shown[1].informative_text, QString(512, 'x') + "\n...") << "a long reason is cut";
}

// The operator reads what failed and why in their words; a library's or
// device's own wording only under the details.
TEST(OperatorCommand, LibraryWordingGoesUnderTheDetails) {
    test_support::FakeDialogs fake;
    const std::string parse = "[json.exception.parse_error.101] parse error at line 1";
    run_operator_command(nullptr, "T", "X", [&] { throw std::runtime_error(parse); });
    run_operator_command(nullptr, "T", "X", [] { throw ValueError("Pin 3 is not on the board"); });
    run_operator_command(nullptr, "T", "X", [] { throw DeviceLostError("SetMeasurementSettings: -3", "Нет ответа"); });
    ASSERT_EQ(fake.shown.size(), 3u);
    EXPECT_EQ(fake.shown[0].informative_text, "");
    EXPECT_EQ(fake.shown[0].details, QString::fromStdString(parse));
    EXPECT_EQ(fake.shown[1].informative_text, "");
    EXPECT_EQ(fake.shown[1].details, "Pin 3 is not on the board");
    EXPECT_EQ(fake.shown[2].informative_text, "Нет ответа");
    EXPECT_EQ(fake.shown[2].details, "SetMeasurementSettings: -3");
}
