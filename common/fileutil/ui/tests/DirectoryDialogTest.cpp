#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <string>

#include <memory>

#include <gtest/gtest.h>

#include "common/fileutil/ui/DirectoryDialog.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// One application for the whole run, made before the first test and
// destroyed after the last, while Qt is still whole.
class DirectoryDialogAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tessilon_fileutil_ui_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_DirectoryDialogApp =
    ::testing::AddGlobalTestEnvironment(new DirectoryDialogAppEnvironment);

// Answers the next folder dialog once it is shown: the folder to choose, or
// a cancel when it is empty. Keeps the title it saw.
void AnswerDirectoryDialog(const QString& folder, QString* title)
{
    QTimer::singleShot(0, [folder, title] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerDirectoryDialog(folder, title);
            return;
        }
        *title = dialog->windowTitle();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
    });
}

}  // namespace

TEST(DirectoryDialog, ChosenFolderOrCancel)
{
    ZkTest::TempDir dir;
    const fs::path folder = dir.path;

    std::string path = "unchanged";
    QString title;
    AnswerDirectoryDialog(QString(), &title);
    EXPECT_EQ(getDirectory(path), 0);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(title, QStringLiteral("请选择目录"));

    AnswerDirectoryDialog(QString::fromStdString(folder.string()), &title);
    EXPECT_EQ(getDirectory(path), 1);
    EXPECT_EQ(fs::path(path), folder);
}
