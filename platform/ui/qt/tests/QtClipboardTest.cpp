/*
 * Two tests drive the clipboard adapter against the real QClipboard of one shared QApplication.
 * They pin down a transaction: after Open and Empty, SetData only gathers formats, and Close hands
 * them to the system, so the old content stays visible until then. The system clipboard is state
 * that both tests share, so each puts its own text there before it opens the adapter.
 */
#include "platform/ui/qt/ClipboardQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <QString>

#include <string>

namespace {

// The program's application object, made here unless another test made it.
QApplication& QtClipboardTestApp()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // QApplication keeps references to argc and argv for its whole life, so both are static and
    // outlive this call.
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace

TEST(QtClipboard, PlacedDataReachTheSystemClipboardAtClose)
{
    QtClipboardTestApp();
    InstallQtClipboard();
    Clipboard& clipboard = GetClipboard();
    ASSERT_NE(dynamic_cast<QtClipboard*>(&clipboard), nullptr);

    QGuiApplication::clipboard()->setText("old");
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.Open());  // already open
    ASSERT_TRUE(clipboard.Empty());
    // The explicit length keeps the trailing NUL: 13 characters of markup plus one zero byte make
    // 14.
    const std::string book("<ZelkorBook/>\0", 14);
    EXPECT_TRUE(clipboard.SetData("KW_TABLE_V5.0", book));
    EXPECT_TRUE(clipboard.SetData("text/plain", "甲\tb\r\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
    clipboard.Close();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("KW_TABLE_V5.0"), QByteArray(book.data(), static_cast<qsizetype>(book.size())));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("甲\tb\r\n"));
    std::string bytes;
    EXPECT_TRUE(clipboard.GetData("KW_TABLE_V5.0", bytes));
    EXPECT_EQ(bytes, book);
    EXPECT_FALSE(clipboard.HasData("Rich Text Format"));
    EXPECT_FALSE(clipboard.GetData("Rich Text Format", bytes));
    // The buffer still held the book from the read before, so this shows that a failed GetData
    // also clears it.
    EXPECT_TRUE(bytes.empty());
    SetClipboard(nullptr);
}

TEST(QtClipboard, ReadsTextOfOtherProgramsAndEmptyClearsAtClose)
{
    QtClipboardTestApp();
    QtClipboard clipboard;
    QGuiApplication::clipboard()->setText(QString::fromUtf8("乙\nc"));
    ASSERT_TRUE(clipboard.Open());
    std::string bytes;
    EXPECT_TRUE(clipboard.GetData("text/plain", bytes));
    EXPECT_EQ(bytes, "乙\nc");
    EXPECT_TRUE(clipboard.Empty());
    clipboard.Close();
    EXPECT_FALSE(clipboard.HasData("text/plain"));
    // Without Empty, nothing is replaced; SetData is refused.
    QGuiApplication::clipboard()->setText("kept");
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.SetData("text/plain", "x"));
    clipboard.Close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}
