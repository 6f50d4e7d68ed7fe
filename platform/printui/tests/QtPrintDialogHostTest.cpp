#include "platform/printui/QtPrintDialogHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "platform/gdi/tests/FontLeakSuppression.h"

namespace {

QApplication& PrintUiApp()
{
    static int argc = 1;
    static char name[] = "printui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(QtPrintDialogHost, ScaleOptionsShowThePapersAndKeepOneFontOption)
{
    PrintUiApp();
    ScaleOptionData data;
    data.m_strOldPaper = "(纵向) 210*297mm";
    data.m_strNewPaper = "A3 (纵向) 297*420mm";
    auto dialog = QtPrintDialogHost::MakeScaleOptionDialog(data);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("切换纸张选项"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1513")->text(), QString::fromUtf8("(纵向) 210*297mm"));
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("1514")->isReadOnly());
    auto* byWidth = dialog->findChild<QCheckBox*>("1515");
    auto* byHeight = dialog->findChild<QCheckBox*>("1516");
    ASSERT_TRUE(byWidth && byHeight);
    byWidth->click();
    byHeight->click();
    EXPECT_FALSE(byWidth->isChecked());
    dialog->findChild<QCheckBox*>("1342")->click();
    ScaleOptionData answer;
    QtPrintDialogHost::ReadScaleOptionDialog(*dialog, answer);
    EXPECT_TRUE(answer.m_bScaleHorz);
    EXPECT_FALSE(answer.m_bScaleVert);
    EXPECT_FALSE(answer.m_bFontByWidth);
    EXPECT_TRUE(answer.m_bFontByHeight);
}

TEST(QtPrintDialogHost, CancellingTheScaleOptionsAnswersCancel)
{
    PrintUiApp();
    QtPrintDialogHost host;
    ScaleOptionData data;
    QTimer::singleShot(0, [] {
        if (QWidget* active = QApplication::activeModalWidget())
            static_cast<QDialog*>(active)->reject();
    });
    EXPECT_EQ(host.RunScaleOptionDialog(data), IDCANCEL);
    EXPECT_TRUE(data.m_bScaleHorz);  // untouched
}

} // namespace
