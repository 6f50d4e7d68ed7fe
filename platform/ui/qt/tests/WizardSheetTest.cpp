#include "platform/ui/qt/WizardSheet.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWizardPage>

#include "platform/ui/MessageSink.h"

namespace {

void WizardSheetApplication()
{
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// A first page that greys "下一步" until told, and a last page whose
// "下一步" runs its work once and keeps the page.
class GreyPage : public QWizardPage {
public:
    explicit GreyPage(CWizardSheet& sheet) : m_sheet(sheet) {}
    void initializePage() override { m_sheet.SetNextEnabled(false); }

private:
    CWizardSheet& m_sheet;
};

class WorkPage : public QWizardPage {
public:
    explicit WorkPage(CWizardSheet& sheet) : m_sheet(sheet) {}
    bool validatePage() override
    {
        ++runs;
        m_sheet.SetFinishOnly();
        return false;
    }
    int runs = 0;

private:
    CWizardSheet& m_sheet;
};

QPushButton* SheetButton(CWizardSheet& sheet, const char* id)
{
    return sheet.findChild<QPushButton*>(QString::fromLatin1(id));
}

// Runs the steps from the event loop of the sheet's DoModal.
int RunSheet(CWizardSheet& sheet, std::function<void()> steps)
{
    QTimer::singleShot(0, steps);
    return sheet.DoModal();
}

}  // namespace

// The page's own grey "下一步" stands; after the work only "完成" is left,
// and it closes without running the work again.
TEST(WizardSheet, AfterTheWorkOnlyFinishIsLeftAndItClosesWithoutAnotherRun)
{
    WizardSheetApplication();
    CWizardSheet sheet;
    auto* first = new GreyPage(sheet);
    auto* last = new WorkPage(sheet);
    sheet.addPage(first);
    sheet.addPage(last);
    const int result = RunSheet(sheet, [&] {
        EXPECT_FALSE(SheetButton(sheet, "12324")->isEnabled());
        EXPECT_FALSE(SheetButton(sheet, "12323")->isVisible());
        sheet.SetNextEnabled(true);
        SheetButton(sheet, "12324")->click();
        EXPECT_EQ(sheet.currentPage(), last);
        EXPECT_TRUE(SheetButton(sheet, "12324")->isEnabled()) << "a new page starts with 下一步 enabled";
        SheetButton(sheet, "12324")->click();
        EXPECT_EQ(last->runs, 1);
        EXPECT_EQ(sheet.currentPage(), last);
        EXPECT_FALSE(SheetButton(sheet, "12323")->isEnabled());
        EXPECT_FALSE(SheetButton(sheet, "12324")->isEnabled());
        EXPECT_FALSE(SheetButton(sheet, "2")->isEnabled());
        EXPECT_TRUE(SheetButton(sheet, "12325")->isEnabled());
        EXPECT_TRUE(SheetButton(sheet, "12325")->isDefault());
        SheetButton(sheet, "12324")->click();  // greyed: nothing runs
        SheetButton(sheet, "12325")->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(last->runs, 1);
}

// Going back gives the earlier page an enabled "下一步"; the window's close
// button cancels.
TEST(WizardSheet, BackAndTheCloseButton)
{
    WizardSheetApplication();
    CWizardSheet sheet;
    sheet.addPage(new QWizardPage);
    auto* last = new WorkPage(sheet);
    sheet.addPage(last);
    const int result = RunSheet(sheet, [&] {
        SheetButton(sheet, "12324")->click();
        sheet.SetNextEnabled(false);
        SheetButton(sheet, "12323")->click();
        EXPECT_TRUE(SheetButton(sheet, "12324")->isEnabled());
        sheet.close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(last->runs, 0);
}
