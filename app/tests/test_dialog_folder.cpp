// The file dialogs' starting folder over a temporary folder.
#include "app/dialog_folder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace ivora {
namespace {

TEST(DialogFolder, StartsInTheFirstFolderMadeOnDemandThenFollowsTheChoicesWhileTheyExist) {
    QTemporaryDir root;
    const QString first = QDir(root.path()).filePath("Ivora-Files/Reference");
    DialogFolder folder(first);
    EXPECT_FALSE(QDir(first).exists()) << "nothing is made before a dialog opens";
    EXPECT_EQ(folder.file_path("board.uzf"), first + "/board.uzf");
    EXPECT_TRUE(QDir(first).exists());

    ASSERT_TRUE(QDir(root.path()).mkdir("boards"));
    const QString chosen = QDir(root.path()).filePath("boards/good1.uzf");
    EXPECT_EQ(folder.remember(chosen), chosen);
    EXPECT_EQ(folder.folder(), root.path() + "/boards");
    EXPECT_EQ(folder.remember(""), "");
    EXPECT_EQ(folder.folder(), root.path() + "/boards") << "a cancelled dialog keeps the folder";

    ASSERT_TRUE(QDir(root.path() + "/boards").removeRecursively());
    ASSERT_TRUE(QDir(first).removeRecursively());
    EXPECT_EQ(folder.folder(), first) << "a folder gone sends the dialogs back to the first one";
    EXPECT_TRUE(QDir(first).exists());
}

}  // namespace
}  // namespace ivora
