// The batch audit's result window as the user meets it after 审核 → 批量审核:
// "审核结果" at 1024 × 768 with 第三分公司 chosen and its red count line drawn.

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "client/tableviews/AuditResultDlg.h"
#include "client/tableviews/DlgRunScriptWindow.h"
#include "client/tableviews/tests/ModalDialogScript.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/ui/UnitTree.h"

using AuditResultScreen = DemoScreenTest;

// Both dialogs are modal, so the command does not return until they close, and the checks run
// inside callbacks armed beforehand. The outer one answers the choice dialog, but arms the
// callback for the result window before it clicks OK, because that window opens while the command
// is still running.
TEST_F(AuditResultScreen, TheThirdCompanysErrorsInRed)
{
    Quarne::InstallBatchRunDialogs();
    bool seen = false;
    TableViewsTest::WhenModalNamed("578", [&](QDialog* choice) {
        TableViewsTest::WhenModalNamed("450", [&](QDialog* window) {
            seen = true;
            auto* result = static_cast<Quarne::CAuditResultDialog*>(window);
            // Leaves a maximized state first, so that the fixed size takes effect.
            window->setWindowState(Qt::WindowNoState);
            window->resize(1024, 768);
            QTreeWidget* tree = result->GetLeftView()->GetTree().GetSafeHwnd();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                tree->topLevelItem(i)->setExpanded(true);
            const auto found = tree->findItems(QStringLiteral("第三分公司"), Qt::MatchContains | Qt::MatchRecursive);
            ASSERT_FALSE(found.isEmpty());
            tree->setCurrentItem(found.first());
            QCoreApplication::processEvents();
            const QImage shot = window->grab().toImage();
            const QImage report = result->GetTextView()->viewport()->grab().toImage();
            int red = 0;
            for (int y = 0; y < report.height(); ++y)
                for (int x = 0; x < report.width(); ++x) {
                    const QColor c = report.pixelColor(x, y);
                    // Counts a pixel as red by adding the condition as 0 or 1. RGB(250, 0, 0)
                    // passes with 250 > 200 and 0 < 60; pale edge pixels of the smoothed text drop
                    // out.
                    red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            EXPECT_GT(red, 20) << "the count line in RGB(250, 0, 0)";
            std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
            (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/audit-result.png"));
            // Closes the result window, which lets the command return.
            window->findChild<QPushButton*>(QStringLiteral("1506"))->click();
        });
        choice->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    ASSERT_TRUE(frame->GetRouter().Execute(40664, CommandSource::User));
    // Fails the test when the result window did not open, since its checks would then have been
    // skipped silently.
    EXPECT_TRUE(seen);
}
