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

    EXPECT_FALSE(run_operator_command(nullptr, "Title", "Text", [] { throw ValueError("bad"); }));
    EXPECT_FALSE(run_operator_command(nullptr, "T", "X", [] { throw std::runtime_error(std::string(600, 'x')); }));
    ASSERT_EQ(fake.shown.size(), 2u);
    EXPECT_EQ(fake.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(fake.shown[0].title, "Title");
    EXPECT_EQ(fake.shown[0].text, "Text");
    EXPECT_EQ(fake.shown[0].informative_text, "bad");
    EXPECT_EQ(fake.shown[1].informative_text, QString(512, 'x') + "\n...") << "a long reason is cut";
}
