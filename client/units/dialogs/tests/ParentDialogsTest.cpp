#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "platform/ui/MessageSink.h"

using DbMaintTest::Click;
using DbMaintTest::Find;
using DbMaintTest::Type;
using DbMaintTest::WhenModal;

TEST(SetParentDialog, KeepsTenGbkBytesAndReturnsTheText)
{
    CDlgSetParent dialog;
    dialog.m_strText = "100009";
    std::string preset, kept, caption, label;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        label = Find<QLabel>(w, "1474")->text().toStdString();
        preset = Find<QLineEdit>(w, "1458")->text().toStdString();
        Type(w, "1458", "演示集团单位");
        kept = Find<QLineEdit>(w, "1458")->text().toStdString();
        Click(w, "1");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "修改父单位代码");
    EXPECT_EQ(label, "父单位代码：");
    EXPECT_EQ(preset, "100009");
    EXPECT_EQ(kept, "演示集团单");
    EXPECT_EQ(dialog.m_strText, "演示集团单");
}

TEST(SetParentDialog, OtherCaptionsAndCancelLeaveTheText)
{
    CDlgSetParent dialog;
    dialog.m_nMaxLength = 100;
    dialog.m_strCaption = "新建查询条件";
    dialog.m_strLabel = "条件名称：";
    dialog.m_strText = "新建查询条件";
    std::string caption, label;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        label = Find<QLabel>(w, "1474")->text().toStdString();
        Type(w, "1458", "另一个名字");
        Click(w, "2");
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "新建查询条件");
    EXPECT_EQ(label, "条件名称：");
    EXPECT_EQ(dialog.m_strText, "新建查询条件");
}
