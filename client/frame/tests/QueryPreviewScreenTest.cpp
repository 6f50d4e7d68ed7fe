// The print preview of a query design window over the main window: the
// preview stands in the document area, the main window's bars, panes and
// status bar are hidden meanwhile, and "关闭", the preview's print and the
// window closing give back exactly what was shown.

#include <filesystem>

#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "client/frame/tests/DemoScreen.h"
#include "client/frame/tests/QueryDesignPick.h"
#include "platform/gdi/PrinterCatalog.h"
#include "platform/printui/tests/QtPrintDialogScript.h"
#include "platform/ui/qt/CommandRouter.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"

namespace {

// The bars, panes and status bar the frame shows.
QStringList ShownBars(QMainWindow* frame)
{
    QStringList shown;
    if (!frame->menuBar()->isHidden())
        shown << QStringLiteral("menu ") + frame->menuBar()->objectName();
    for (QToolBar* bar : frame->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!bar->isHidden())
            shown << QStringLiteral("bar ") + bar->objectName();
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!dock->isHidden())
            shown << QStringLiteral("pane ") + dock->objectName();
    if (!frame->statusBar()->isHidden())
        shown << QStringLiteral("status");
    return shown;
}

Query::CQueryDesignFrame* DesignFrame(QWidget* frame)
{
    for (QWidget* widget : frame->findChildren<QWidget*>(QStringLiteral("Query.509")))
        if (auto* design = dynamic_cast<Query::CQueryDesignFrame*>(widget))
            return design;
    return nullptr;
}

QToolButton* PreviewButton(QWidget* frame, const char* id)
{
    QWidget* bar = frame->findChild<QWidget*>(QStringLiteral("274"));
    return bar ? bar->findChild<QToolButton*>(QString::fromLatin1(id)) : nullptr;
}

}  // namespace

using QueryPreviewScreen = DemoScreenTest;

TEST_F(QueryPreviewScreen, ThePreviewCoversTheDocumentsAndGivesTheBarsBack)
{
    FixedPrinterCatalog pdfOnly({PdfPrinterEntry()}, PdfPrinterEntry().name);
    ScopedPrinterCatalog scope(&pdfOnly);
    PrintUiTest::QtPrintDialogScript dialogs;
    ASSERT_TRUE(frame->GetRouter().Execute(40572));
    QCoreApplication::processEvents();
    Query::CQueryDesignFrame* design = DesignFrame(frame);
    ASSERT_NE(design, nullptr);
    ASSERT_TRUE(PickDesignTemplate(*design, "财务分析", "利润清单"));
    ASSERT_NE(design->GetDesignDocument()->GetCurNode(), nullptr);
    QMdiSubWindow* window = frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(window, nullptr);

    const QStringList before = ShownBars(frame);
    ASSERT_TRUE(before.contains(QStringLiteral("bar Query.toolbar.509"))) << before.join(", ").toStdString();
    ASSERT_TRUE(before.contains(QStringLiteral("status")));
    const auto openPreview = [&] {
        ASSERT_TRUE(frame->GetRouter().Execute(57609));
        QCoreApplication::processEvents();
        ASSERT_TRUE(design->GetActiveView()->IsPreviewing());
        ASSERT_NE(frame->centralWidget(), nullptr);
        EXPECT_EQ(frame->centralWidget()->objectName(), QStringLiteral("preview"));
        EXPECT_NE(PreviewButton(frame, "58112"), nullptr);
        EXPECT_TRUE(frame->GetMdiArea()->isHidden());
        EXPECT_EQ(ShownBars(frame), QStringList());
    };
    const auto expectGivenBack = [&](const char* path) {
        EXPECT_FALSE(design->GetActiveView()->IsPreviewing()) << path;
        EXPECT_EQ(frame->centralWidget(), frame->GetMdiArea()) << path;
        EXPECT_FALSE(frame->GetMdiArea()->isHidden()) << path;
        EXPECT_EQ(frame->GetMdiArea()->activeSubWindow(), window) << path;
        EXPECT_EQ(ShownBars(frame), before) << path;
        EXPECT_EQ(frame->findChild<QWidget*>(QStringLiteral("preview")), nullptr) << path;
    };

    // "关闭": the documents and the bars come back as they were.
    openPreview();
    // The hidden bars' commands wait: another preview, full screen.
    EXPECT_FALSE(frame->GetRouter().Execute(57609));
    EXPECT_FALSE(frame->GetRouter().Execute(144));
    EXPECT_FALSE(frame->IsFullScreen());
    PreviewButton(frame, "58112")->click();
    QCoreApplication::processEvents();
    expectGivenBack("closed");

    // The preview's print: the bars come back, then the table prints.
    openPreview();
    dialogs.AnswerNext();
    PreviewButton(frame, "58116")->click();
    QCoreApplication::processEvents();
    expectGivenBack("printed");
    EXPECT_EQ(dialogs.Seen(), 1);
    EXPECT_TRUE(std::filesystem::exists(dialogs.Home() + "/利润清单.pdf"));

    // The main window's close while previewing closes the query window,
    // which ends the preview: back to the task's bars and documents.
    openPreview();
    frame->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DesignFrame(frame), nullptr);
    EXPECT_EQ(frame->centralWidget(), frame->GetMdiArea());
    EXPECT_FALSE(frame->GetMdiArea()->isHidden());
    EXPECT_FALSE(frame->menuBar()->isHidden());
    EXPECT_FALSE(frame->statusBar()->isHidden());
    EXPECT_EQ(frame->findChild<QWidget*>(QStringLiteral("preview")), nullptr);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
}
