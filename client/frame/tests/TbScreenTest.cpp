// The TB conversion dialog "转换TB数据" as 传送 → 卸出TB分户格式数据 shows it
// over the demo's data entry: both lists filled from the demo's TB
// settings. One screenshot at 1024 x 768.

#include <filesystem>

#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "platform/ui/qt/CommandRouter.h"

namespace {

// Counts pixels darker than lightness 140, which tells text from a light background. QRect's right
// and bottom are inclusive, hence the two `<=`; points outside the image are skipped.
int TbScreenInk(const QImage& shot, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() < 140)
                ++n;
    return n;
}

}  // namespace

using TbScreen = DemoScreenTest;

TEST_F(TbScreen, TheConversionDialogListsTheDemosTablesAndBranches)
{
    bool shown = false;
    // Queued before the command runs: Execute below stays inside the modal dialog until it closes,
    // and the zero timer fires in that dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // An ASSERT in the lambda leaves only the lambda, so this flag tells the test body that a
        // dialog came up.
        shown = true;
        EXPECT_EQ(dialog->objectName().toStdString(), "478");
        EXPECT_EQ(dialog->windowTitle().toStdString(), "转换TB数据");
        auto* tables = dialog->findChild<QTreeWidget*>("1461");
        auto* units = dialog->findChild<QTreeWidget*>("1463");
        ASSERT_NE(tables, nullptr);
        ASSERT_NE(units, nullptr);
        ASSERT_EQ(tables->topLevelItemCount(), 2);
        ASSERT_EQ(units->topLevelItemCount(), 3);
        EXPECT_EQ(units->topLevelItem(0)->text(1).toStdString(), "第一分公司");
        QCoreApplication::processEvents();

        // The dialog drawn over the main window where it stands.
        QImage shot = frame->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(1024, 768));
        const QImage window = dialog->grab().toImage();
        // The dialog is a window of its own, so both origins are taken in global coordinates and
        // subtracted.
        const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - frame->mapToGlobal(QPoint(0, 0));
        {
            // The painter must end before the image is saved, hence the inner block.
            QPainter painter(&shot);
            painter.drawImage(at, window);
        }
        std::filesystem::create_directories(ZK_SCREENSHOT_DIR);
        (void)shot.save(QStringLiteral(ZK_SCREENSHOT_DIR "/tb-conversion.png"));
        const QRect name = units->visualItemRect(units->topLevelItem(0));
        // Item and column positions are relative to the list's viewport; `window` is an image of
        // the dialog, so the corner is mapped there.
        const QRect cell(units->viewport()->mapTo(dialog, QPoint(units->columnViewportPosition(1), name.top())),
                         QSize(units->columnWidth(1), name.height()));
        EXPECT_GT(TbScreenInk(window, cell), 20) << "第一分公司 drawn";
        EXPECT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(QRect(at, window.size())));
        dialog->reject();
    });
    ASSERT_TRUE(frame->GetRouter().Execute(40397, CommandSource::User));
    EXPECT_TRUE(shown);
    // The streamed text is evaluated only on failure, when a first message exists.
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}
