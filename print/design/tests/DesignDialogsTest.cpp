// The designer's dialogs driven by their controls' numbers: the grid size
// tabs and their ranges, the width range and binding of the drawing
// properties, the text dialog's font in points, and the edits they queue.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/ui/MessageSink.h"
#include "print/design/dialogs/DlgResetGridSize.h"
#include "print/design/dialogs/MnLineProDlg.h"
#include "print/design/dialogs/MnWriteTextDlg.h"
#include "print/design/dialogs/ObjectPropertyEditing.h"
#include "print/design/tests/DesignTestApp.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"

namespace {

// Checks that values set in the grid, line and text dialogs reach the dialog's members or the
// drawn object after OK, and that bad input is refused with one message. Most tests fill a
// dialog's members, call OnInitDialog to pass them to the controls, then find controls by number
// through Child and press them. The last test goes through EditDrawObjectProperties, which runs a
// modal dialog, so its answers are queued beforehand with WhenDialogOpens. The environment
// registered here creates the QApplication before the first test, since Qt cannot build a widget
// without one.
[[maybe_unused]] ::testing::Environment* const g_designApp = ::testing::AddGlobalTestEnvironment(new DesignTestApp);

void Press(QWidget* dialog, int id)
{
    Child<QAbstractButton>(dialog, id)->click();
}

TEST(DesignDialogs, GridSizeByEachTab)
{
    // An empty string in percent, multiple or newSize leaves that control as OnInitDialog set it;
    // screenSize is used together with newSize. The limits in the messages depend on the grid: for
    // a grid of 40 and m = 400 the multiple runs from 1/40 = 0.025 to 400/40 = 10, and with a
    // screen size of 2 the new size ends at 400 * 2 / 40 = 20. A grid of 0 gives the limits of a
    // grid of 1, so 1 to 400.
    struct Case {
        const char* name;
        int grid;
        int tab;
        const char* percent;
        const char* multiple;
        const char* newSize;
        const char* screenSize;
        int result;              // 0: refused
        const char* message;
    };
    // Pages 600 x 400: m = 400.
    const std::vector<Case> cases = {
        {"50% of the base, not of 90", 90, 0, "50%", "", "", "", 30, ""},
        {"ratio 3 : 2 on 40", 40, 2, "", "", "3", "2", 60, ""},
        {"multiple 1.5 on 40", 40, 1, "", "1.5", "", "", 60, ""},
        {"multiple 0", 40, 1, "", "0", "", "", 0, "请输入一个介于0.025到10之间的数"},
        {"multiple 1e9", 40, 1, "", "1e9", "", "", 0, "请输入一个介于0.025到10之间的数"},
        {"multiple abc", 40, 1, "", "abc", "", "", 0, "请输入一个数字。"},
        {"screen size above the grid", 40, 2, "", "", "3", "41", 0, "请输入一个介于1到40之间的整数"},
        {"new size beyond the page", 40, 2, "", "", "21", "2", 0, "请输入一个介于1到20之间的整数"},
        {"multiple on a grid of 0", 0, 1, "", "0.5", "", "", 0, "请输入一个介于1到400之间的数"},
    };
    // A fresh sink and dialog for each case keep the message count and the dialog result from
    // carrying over.
    for (const Case& c : cases) {
        RecordingMessageSink messages;
        ZelkorPrint::CDlgResetGridSize dlg;
        dlg.m_nPageWidth = 600;
        dlg.m_nPageHeight = 400;
        dlg.m_nGridSize = c.grid;
        dlg.OnInitDialog();
        QDialog* w = dlg.GetSafeHwnd();
        // The box starts at 100% whatever the grid is, even for 90 or 0, so the percentage is not
        // worked out from the current size.
        EXPECT_EQ(Child<QComboBox>(w, 1004)->currentText(), QStringLiteral("100%")) << c.name;
        Child<QTabBar>(w, 1312)->setCurrentIndex(c.tab);
        // isVisibleTo asks whether the field would show if the dialog did; the dialog is never
        // shown here, so isVisible would be false on each tab.
        EXPECT_EQ(Child<QWidget>(w, 1318)->isVisibleTo(w), c.tab == 1) << c.name;
        if (*c.percent)
            Child<QComboBox>(w, 1004)->setCurrentText(QString::fromUtf8(c.percent));
        if (*c.multiple)
            Child<QLineEdit>(w, 1318)->setText(QString::fromUtf8(c.multiple));
        if (*c.newSize) {
            Child<QLineEdit>(w, 1315)->setText(QString::fromUtf8(c.newSize));
            Child<QLineEdit>(w, 1316)->setText(QString::fromUtf8(c.screenSize));
        }
        Press(w, 1);
        // An accepted case must change the grid without a message: 50% gives 30, so the base is
        // 60, while the ratio gives 40 * 3 / 2 = 60 and the multiple 40 * 1.5 = 60.
        if (c.result) {
            EXPECT_EQ(w->result(), QDialog::Accepted) << c.name;
            EXPECT_EQ(dlg.m_nGridSize, c.result) << c.name;
            EXPECT_TRUE(messages.Messages().empty()) << c.name;
        } else {
            EXPECT_NE(w->result(), QDialog::Accepted) << c.name;
            ASSERT_EQ(messages.Messages().size(), 1u) << c.name;
            EXPECT_EQ(messages.Messages()[0].text, c.message) << c.name;
            EXPECT_EQ(dlg.m_nGridSize, c.grid) << c.name;  // unchanged
        }
    }
}

TEST(DesignDialogs, GridSizeWithoutAPercentageIsRefusedAndCancelled)
{
    RecordingMessageSink messages;
    ZelkorPrint::CDlgResetGridSize dlg;
    dlg.m_nGridSize = 45;
    dlg.OnInitDialog();
    // Index -1 leaves the combo box with no current item, so there is no percentage to read when
    // OK is pressed.
    Child<QComboBox>(dlg.GetSafeHwnd(), 1004)->setCurrentIndex(-1);
    Press(dlg.GetSafeHwnd(), 1);
    EXPECT_EQ(dlg.GetSafeHwnd()->result(), QDialog::Rejected);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "非法操作！");
    EXPECT_EQ(dlg.m_nGridSize, 45);
}

TEST(DesignDialogs, LineWidthRangeAndStyles)
{
    // 0 and 10001 lie just outside the range 1 to 10000 and get the range message, while text that
    // is no number gets a message of its own. The upper limit itself is accepted further down.
    for (auto [width, message] : {std::pair{"0", "请输入一个介于1到10000之间的整数"},
                                  std::pair{"10001", "请输入一个介于1到10000之间的整数"},
                                  std::pair{"abc", "请输入一个整数。"}}) {
        RecordingMessageSink messages;
        ZelkorPrint::MnLineProDlg dlg;
        dlg.OnInitDialog();
        Child<QLineEdit>(dlg.GetSafeHwnd(), 1000)->setText(QString::fromUtf8(width));
        Press(dlg.GetSafeHwnd(), 1);
        EXPECT_NE(dlg.GetSafeHwnd()->result(), QDialog::Accepted) << width;
        ASSERT_EQ(messages.Messages().size(), 1u) << width;
        EXPECT_EQ(messages.Messages()[0].text, message);
    }
    ZelkorPrint::MnLineProDlg dlg;
    // Line and fill style are two separate radio groups, so one button of each can be checked at
    // once. The control numbers of the line styles do not follow the values: 1009 stands for 2,
    // but 1008 for 5.
    dlg.m_nLineStyle = 2;
    dlg.m_nFillStyle = 6;
    dlg.OnInitDialog();
    QDialog* w = dlg.GetSafeHwnd();
    EXPECT_TRUE(Child<QRadioButton>(w, 1009)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(w, 1018)->isChecked());
    Child<QRadioButton>(w, 1008)->setChecked(true);  // no line
    Child<QRadioButton>(w, 1013)->setChecked(true);
    Child<QLineEdit>(w, 1000)->setText("10000");
    // OK copies the controls back into the members; until then the new choices exist in the
    // controls alone.
    Press(w, 1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nLineStyle, 5);
    EXPECT_EQ(dlg.m_nFillStyle, 1);
    EXPECT_EQ(dlg.m_nLineWidth, 10000);
}

// "表体" enables the positions, "页面" disables them; the custom page
// allows the page only.
TEST(DesignDialogs, BindingControlsFollowTheChoiceAndTheCustomPage)
{
    ZelkorPrint::MnLineProDlg line;
    line.m_nBindObject = 0;
    line.OnInitDialog();
    QDialog* w = line.GetSafeHwnd();
    EXPECT_FALSE(Child<QWidget>(w, 1209)->isEnabled());
    // click() emits clicked() as a real mouse click does; setChecked() would change the button
    // without that signal.
    Child<QRadioButton>(w, 1217)->click();
    EXPECT_TRUE(Child<QWidget>(w, 1208)->isEnabled());
    Child<QRadioButton>(w, 1216)->click();
    EXPECT_FALSE(Child<QWidget>(w, 1208)->isEnabled());

    ZelkorPrint::MnLineProDlg custom;
    // The flag must be set before OnInitDialog, which applies it. Both dialogs ask for the table
    // with m_nBindObject = 1, and the flag has to win over that.
    custom.m_bNoTableBinding = true;
    custom.m_nBindObject = 1;
    ZelkorPrint::MnWriteTextDlg text;
    text.m_bNoTableBinding = true;
    text.m_nBindObject = 1;
    custom.OnInitDialog();
    text.OnInitDialog();
    for (QDialog* d : {custom.GetSafeHwnd(), text.GetSafeHwnd()}) {
        EXPECT_FALSE(Child<QWidget>(d, 1217)->isEnabled());
        EXPECT_TRUE(Child<QRadioButton>(d, 1216)->isChecked());
        for (int id : {1209, 1020, 1019, 1210, 1208})
            EXPECT_FALSE(Child<QWidget>(d, id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Child<QWidget>(text.GetSafeHwnd(), 1007)->isEnabled());
    // OK stores the forced choice, so the 1 set above becomes 0 in the member as well.
    Press(custom.GetSafeHwnd(), 1);
    EXPECT_EQ(custom.m_nBindObject, 0);
}

TEST(DesignDialogs, TextFontIsShownInPixelsAndKeptInPoints)
{
    std::vector<int> seen;
    bool accept = false;
    ZelkorPrint::FontChooser before = ZelkorPrint::SetFontChooser([&](QWidget*, LogFont& font) {
        seen.push_back(font.lfHeight);
        if (accept)
            font.lfHeight = -24;
        return accept;
    });
    ZelkorPrint::MnWriteTextDlg dlg;
    dlg.m_logFont.lfHeight = 12;
    dlg.OnInitDialog();
    // A refused choice changes neither the height nor the changed flag. The chooser works in
    // negative pixel heights at 96 pixels to 72 points: 12 points are shown as -16, and the -24
    // chosen next comes back as 24 * 72 / 96 = 18 points.
    Press(dlg.GetSafeHwnd(), 600);
    EXPECT_EQ(dlg.m_logFont.lfHeight, 12);
    EXPECT_FALSE(dlg.m_bFontChanged);
    accept = true;
    Press(dlg.GetSafeHwnd(), 600);
    EXPECT_EQ(dlg.m_logFont.lfHeight, 18);
    EXPECT_TRUE(dlg.m_bFontChanged);
    // The second call starts from -16 again, which shows that the cancelled one left nothing
    // behind.
    EXPECT_EQ(seen, (std::vector<int>{-16, -16}));
    ZelkorPrint::SetFontChooser(before);
}

TEST(DesignDialogs, PropertyEditsAreOneUndoStepEach)
{
    CTablePrintSetup setup;
    auto* line = new CDrawRect(CRect(100, 100, 500, 100), CDrawRect::line);
    setup.Add(line);
    const LOGPEN oldPen = line->GetLogPen();
    const LOGBRUSH oldBrush = line->GetLogBrush();
    ZelkorPrint::ColorChooser before = ZelkorPrint::SetColorChooser([](QWidget*, COLORREF& c) {
        c = RGB(200, 10, 20);
        return true;
    });
    // The answer has to be queued before the call that opens the dialog, because that call does
    // not return until the dialog closes; the zero timer fires inside the dialog's own event loop.
    WhenDialogOpens([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("绘图属性对话框"));
        Press(d, 1155);
        Child<QRadioButton>(d, 1006)->setChecked(true);
        Child<QRadioButton>(d, 1217)->click();
        Child<QRadioButton>(d, 1210)->setChecked(true);
        Child<QLineEdit>(d, 1000)->setText("7");
        Press(d, 1);
    });
    EXPECT_TRUE(ZelkorPrint::EditDrawObjectProperties(nullptr, &setup, line));
    EXPECT_EQ(line->GetLogPen().lopnColor, RGB(200, 10, 20));
    EXPECT_EQ(line->GetLogPen().lopnStyle, static_cast<unsigned>(PS_DASH));
    // The pen's width is a point whose x holds the width; y has to stay as it was.
    EXPECT_EQ(line->GetLogPen().lopnWidth, CPoint(7, oldPen.lopnWidth.y));
    EXPECT_TRUE(line->IsBindToTable());
    EXPECT_EQ(line->GetBindPosition(), 4);
    // One undo takes back colour, style, width and binding together. CanUndo is false afterwards,
    // so the edit was a single step and setup.Add queued none.
    setup.Undo();
    EXPECT_EQ(line->GetLogPen(), oldPen);
    EXPECT_EQ(line->GetLogBrush(), oldBrush);
    EXPECT_FALSE(line->IsBindToTable());
    EXPECT_FALSE(setup.CanUndo());
    ZelkorPrint::SetColorChooser(before);

    LogFont font;
    font.lfHeight = 12;
    font.lfFaceName = "宋体";
    auto* text = new CDrawText(CPoint(100, 300), "", font);
    setup.Add(text);
    WhenDialogOpens([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("请输入文本信息"));
        Child<QPlainTextEdit>(d, 602)->setPlainText(QStringLiteral("设备卡片 {t1.sbid}"));
        Press(d, 1);
    });
    EXPECT_TRUE(ZelkorPrint::EditDrawObjectProperties(nullptr, &setup, text));
    EXPECT_EQ(text->GetText(), "设备卡片 {t1.sbid}");
    EXPECT_EQ(text->GetLogFont().lfHeight, 12);
    WhenDialogOpens([](QDialog* d) { Press(d, 2); });
    EXPECT_FALSE(ZelkorPrint::EditDrawObjectProperties(nullptr, &setup, text));
    // The cancelled edit queued nothing; otherwise this undo would take back that step and the
    // text would still be there.
    setup.Undo();
    EXPECT_EQ(text->GetText(), "");
    // The table object is refused without a dialog. No answer is queued here, so a dialog that did
    // open would wait for ever.
    EXPECT_FALSE(ZelkorPrint::EditDrawObjectProperties(nullptr, &setup, setup.GetTableDrawObj()));
}

} // namespace
