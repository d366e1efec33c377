// Numbered file series in a default directory.
#include "model/default_path_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ivora;

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(DefaultPathManager, LatestAndNextByNumber) {
    QTemporaryDir root;
    DefaultPathManager manager(root.path().toStdString(), "boards");
    EXPECT_FALSE(manager.open_file_path());  // also creates the subdirectory
    const std::string series = root.filePath("boards").toStdString();
    EXPECT_EQ(manager.save_file_path(), series + "/board_0.uzf");

    for (const char* name : {"board_1.uzf", "board_10.uzf", "board_9.uzf", "board_x.uzf", "Board_30.uzf"})
        touch(root.filePath(QString("boards/") + name));
    EXPECT_EQ(manager.open_file_path(), series + "/board_10.uzf");
    EXPECT_EQ(manager.save_file_path(), series + "/board_11.uzf");
}

TEST(DefaultPathManager, PatternMatchesAtTheStartOnly) {
    QTemporaryDir root;
    touch(root.filePath("board_2.uzf.bak"));
    touch(root.filePath("old_board_7.uzf"));
    DefaultPathManager manager(root.path().toStdString());
    EXPECT_EQ(manager.open_file_path(), root.filePath("board_2.uzf.bak").toStdString());
    EXPECT_EQ(manager.save_file_path(), root.filePath("board_3.uzf").toStdString());

    DefaultPathManager screens(root.path().toStdString(), "", "screen", "png");
    EXPECT_EQ(screens.save_file_path(), root.filePath("screen_0.png").toStdString());
}

TEST(DefaultPathManager, MissingRootFailsAndCreatesNothing) {
    QTemporaryDir parent;
    const std::string root = parent.filePath("flash").toStdString();
    DefaultPathManager manager(root, "boards");
    EXPECT_FALSE(manager.is_default_path_available());
    try {
        manager.save_file_path();
        FAIL();
    } catch (const DefaultPathError& error) {
        EXPECT_EQ(std::string(error.what()), "Directory " + root + " does not exists");
    }
    EXPECT_THROW(manager.open_file_path(), OsError);
    EXPECT_FALSE(QDir(parent.filePath("flash")).exists());
}

TEST(DefaultPathManager, UncreatableFolderCarriesTheSystemMessageAndHugeNumbersAreSkipped) {
    QTemporaryDir root;
    touch(root.filePath("boards"));  // a file where the series folder should be
    DefaultPathManager blocked(root.path().toStdString(), "boards/more");
    try {
        blocked.save_file_path();
        FAIL();
    } catch (const DefaultPathError& error) {
        EXPECT_NE(std::string(error.what()).find("[Errno "), std::string::npos) << error.what();
    }

    touch(root.filePath("board_4.uzf"));
    touch(root.filePath("board_99999999999999999999.uzf"));
    DefaultPathManager manager(root.path().toStdString());
    EXPECT_EQ(manager.save_file_path(), root.filePath("board_5.uzf").toStdString());
}
