// The designer's grid size in the client is the shared dialog 383
// "改变网格大小": the client's cases, by ratio of the unscaled size, as a
// multiple of the current one and as new size to screen size.

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabBar>

#include <gtest/gtest.h>

#include "platform/ui/MessageSink.h"
#include "print/design/dialogs/DlgResetGridSize.h"

namespace {

template <class T>
T* GridChild(QWidget* dialog, const char* id)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(child, nullptr) << id;
    return child;
}

}  // namespace

TEST(DesignerGridSize, RatioMultipleOrSizesWithinThePage)
{
    struct Case {
        int grid;
        int tab;  // -1: no ratio chosen
        const char* first;   // multiple, or new size
        const char* second;  // screen size
        int size;            // 0: refused, the grid unchanged
        const char* message;
    };
    const Case cases[] = {
        {10, 0, "", "", 20, ""},  // "100%" of the unscaled 20
        {10, 1, "1.5", "", 15, ""},
        {10, 1, "0", "", 0, "请输入一个介于0.1到10之间的数"},  // never below 1
        {10, 2, "3", "2", 15, ""},
        {10, 2, "3", "11", 0, "请输入一个介于1到10之间的整数"},
        {10, -1, "", "", 0, "非法操作！"},
        {0, 1, "3", "", 3, ""},  // a grid of 0 handed in counts as 1
    };
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        ZelkorPrint::CDlgResetGridSize dlg;
        dlg.m_nPageWidth = 100;
        dlg.m_nPageHeight = 120;
        dlg.m_nGridSize = c.grid;
        dlg.m_nBaseGridSize = 20;
        dlg.OnInitDialog();
        QDialog* d = dlg.GetSafeHwnd();
        if (c.tab < 0)
            GridChild<QComboBox>(d, "1004")->setCurrentIndex(-1);
        else
            GridChild<QTabBar>(d, "1312")->setCurrentIndex(c.tab);
        if (c.tab == 1)
            GridChild<QLineEdit>(d, "1318")->setText(QString::fromLatin1(c.first));
        if (c.tab == 2) {
            GridChild<QLineEdit>(d, "1315")->setText(QString::fromLatin1(c.first));
            GridChild<QLineEdit>(d, "1316")->setText(QString::fromLatin1(c.second));
        }
        GridChild<QAbstractButton>(d, "1")->click();
        const std::string name = std::to_string(c.tab) + " " + c.first;
        EXPECT_EQ(dlg.m_nGridSize, c.size ? c.size : c.grid) << name;
        EXPECT_EQ(sink.Texts(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << name;
    }
}
