// Finding the program's files from the executable's folder, and the rules of
// the device configuration and the boards folder in each layout.
#include "core/program_paths.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ivora {
namespace {

// A temporary tree: "usr/bin/" with "usr/share/ivora/" beside it (installed),
// "stage/model/schema/" (staging folder) and an empty "elsewhere/".
class ProgramFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"usr/bin", "usr/share/ivora", "stage/model/schema", "elsewhere"})
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        QStandardPaths::setTestModeEnabled(true);
    }
    void TearDown() override {
        QDir::setCurrent(previous_working_folder);
        QFile::remove(user_config());
        QStandardPaths::setTestModeEnabled(false);
    }

    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }
    static QString user_config() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("cur.ini");
    }
    static void write(const QString& file) {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
    const QString previous_working_folder = QDir::currentPath();
};

TEST_F(ProgramFolders, LayoutFollowsTheExecutablesFolder) {
    struct Case {
        QString executable_folder;
        QString data_folder;
        bool installed;
    };
    const std::vector<Case> cases = {
        {path("usr/bin"), path("usr/share/ivora"), true},
        {path("stage"), path("stage"), false},
        // Test programs live outside any layout and run from the staging folder.
        {path("elsewhere"), path("stage"), false},
        {QString(), path("stage"), false},  // no application object yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable_folder.toStdString());
        const ProgramLayout layout = ProgramLayout::find(c.executable_folder, path("stage"));
        EXPECT_EQ(layout.data_folder.toStdString(), c.data_folder.toStdString());
        EXPECT_EQ(layout.installed, c.installed);
        if (c.installed) {
            EXPECT_TRUE(layout.library_folder.startsWith(root.path() + "/")) << layout.library_folder.toStdString();
            EXPECT_TRUE(layout.library_folder.endsWith("/ivora"));
            EXPECT_NE(layout.library_folder, layout.data_folder);
        } else {
            EXPECT_EQ(layout.library_folder.toStdString(), c.data_folder.toStdString());
        }
    }
}

TEST_F(ProgramFolders, DeviceConfigurationIsLookedUpInOrder) {
    const ProgramLayout installed = ProgramLayout::find(path("usr/bin"), path("elsewhere"));
    const ProgramLayout staged = ProgramLayout::find(path("stage"), path("elsewhere"));
    ASSERT_TRUE(QDir::setCurrent(path("elsewhere")));

    // Nothing but the shipped file.
    EXPECT_EQ(installed.device_config(), path("usr/share/ivora/cur.ini").toStdString());
    // The user's own file serves an installed program only.
    write(user_config());
    EXPECT_EQ(installed.device_config(), user_config().toStdString());
    EXPECT_EQ(staged.device_config(), path("stage/cur.ini").toStdString());
    // The working directory's file comes first in both layouts.
    write(path("elsewhere/cur.ini"));
    EXPECT_EQ(installed.device_config(), path("elsewhere/cur.ini").toStdString());
    EXPECT_EQ(staged.device_config(), path("elsewhere/cur.ini").toStdString());
}

TEST_F(ProgramFolders, BoardsGoBesideTheStagingFolderOrToTheUsersDataFolder) {
    EXPECT_EQ(ProgramLayout::find(path("stage"), path("elsewhere")).boards().toStdString(),
              path("Ivora-Files").toStdString());
    EXPECT_EQ(ProgramLayout::find(path("usr/bin"), path("elsewhere")).boards().toStdString(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

}  // namespace
}  // namespace ivora
