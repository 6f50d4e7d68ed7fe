/*
 * Operates the find dialog through its child widgets and checks what its owner is told. One
 * callback serves both events, so it asks the dialog whether it was called for a find-next or for
 * closing and writes a line for each. The controls are looked up by object names that are numeric
 * ids, so a renamed control makes these tests fail. A second case checks the label's mnemonic.
 */
#include "platform/ui/qt/FindReplaceDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

namespace {

void FindDialogApplication()
{
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

}  // namespace

TEST(FindReplaceDialog, TellsItsOwnerOfFindNextAndClosing)
{
    FindDialogApplication();
    // The callback uses this pointer, so the dialog must live until the closing notice has been
    // delivered; it is deleted at the end of the test.
    auto* dialog = new CFindReplaceDialog;
    std::vector<std::string> notices;
    // The direction and case flags given here must show in the controls and in the first notice,
    // "next 演示 down case".
    ASSERT_TRUE(dialog->Create("1", CFindReplaceDialog::FR_DOWN | CFindReplaceDialog::FR_MATCHCASE, [&] {
        if (dialog->FindNext())
            notices.push_back("next " + dialog->GetFindString() + (dialog->SearchDown() ? " down" : " up") +
                              (dialog->MatchCase() ? " case" : ""));
        if (dialog->IsTerminating())
            notices.push_back("closing");
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    auto* text = dialog->findChild<QLineEdit*>("1152");
    auto* next = dialog->findChild<QPushButton*>("1");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(dialog->findChild<QCheckBox*>("1040"), nullptr);
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("1041")->isChecked());
    EXPECT_EQ(next->text(), QStringLiteral("查找下一个"));
    EXPECT_EQ(dialog->findChild<QPushButton*>("2")->text(), QStringLiteral("取消"));

    text->setText(QStringLiteral("演示"));
    next->click();
    // Choosing 1056 and clearing 1041 turns the second notice into "next 演示 up": the options are
    // read at each click, not fixed by Create.
    dialog->findChild<QRadioButton*>("1056")->setChecked(true);
    dialog->findChild<QCheckBox*>("1041")->setChecked(false);
    next->click();
    // An empty text offers no find-next.
    text->clear();
    EXPECT_FALSE(next->isEnabled());
    dialog->findChild<QPushButton*>("2")->click();
    EXPECT_EQ(notices, (std::vector<std::string>{"next 演示 down case", "next 演示 up", "closing"}));
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

// "查找内容(&N):" shows its mnemonic as Qt does (the label has its field as
// buddy), never a raw "&".
TEST(FindReplaceDialog, ItsLabelShowsTheMnemonicAndLeadsToTheField)
{
    FindDialogApplication();
    CFindReplaceDialog dialog;
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("1152"));
    ASSERT_NE(field, nullptr);
    int labels = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&')))
            continue;
        ++labels;
        EXPECT_EQ(label->buddy(), field) << label->text().toStdString();
    }
    // Guards the loop above, which would pass without checking anything if no label had an "&".
    EXPECT_EQ(labels, 1);
}
