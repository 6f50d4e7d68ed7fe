/*
 * Drives real dialogs through their public calls and reads the outcome back from the window's
 * child widgets, found by object name: 1003 is the bar, 1004 the percentage, 1005 the status and 2
 * the Cancel button. Each case builds its own objects, so the cases share only the QApplication
 * that the environment provides. Many checks lean on GetSafeHwnd, which hands a position kept back
 * by StepIt to the bar before it returns the window. The last two cases exercise the callback
 * classes, one with a dialog of its own and one given a label and a bar.
 */
#pragma once

// The behaviour both lines' progress front-ends share, as a typed test suite:
// each line instantiates it with a traits type naming its three classes,
// its default caption text and the title of a caption without a string.
// The test program needs a QApplication (ProgressTestApp).

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include <gtest/gtest.h>

class ProgressTestApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "progress_tests";
        static char* argv[] = {name, nullptr};
        // Another environment of the same program may have made it first.
        if (!QApplication::instance())
            m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    // The pointer is null when another environment made the application, which is then left alone.
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};

template <typename Line>
class ProgressFrontEnd : public ::testing::Test {
protected:
    using Dlg = typename Line::Dlg;

    static QString Percent(Dlg& dlg)
    {
        // Needs a created window: without one GetSafeHwnd returns null and there is nothing to
        // search.
        return dlg.GetSafeHwnd()->template findChild<QLabel*>(QStringLiteral("1004"))->text();
    }
    static QPushButton* CancelButton(Dlg& dlg)
    {
        return dlg.GetSafeHwnd()->template findChild<QPushButton*>(QStringLiteral("2"));
    }
};

TYPED_TEST_SUITE_P(ProgressFrontEnd);

TYPED_TEST_P(ProgressFrontEnd, PercentFollowsTheGivenPositionAndWraps)
{
    typename TypeParam::Dlg dlg(0);
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetRange(0, 200);
    struct Case {
        int position;
        const char* text;
    } cases[] = {{150, "75%"}, {200, "100%"}, {300, "50%"}, {0, "0%"}};
    // For 300 the bar stops at 200, but the text follows the position as given: 300 x 100 / 200 =
    // 150, shown modulo 100 as 50%.
    for (const Case& c : cases) {
        dlg.SetPos(c.position);
        EXPECT_EQ(this->Percent(dlg).toStdString(), c.text) << c.position;
    }
    dlg.SetRange(0, 0);  // divides by 1
    // 1 x 100 / 1 is exactly 100, the one result that is not reduced modulo 100.
    dlg.UpdatePercent(1);
    EXPECT_EQ(this->Percent(dlg).toStdString(), "100%");
    dlg.SetRange(0, 40000000);  // beyond what x 100 fits in an int
    dlg.SetPos(30000000);
    EXPECT_EQ(this->Percent(dlg).toStdString(), "75%");
    dlg.SetRange(0, 10);
    dlg.SetPos(0);
    dlg.SetStep(3);
    // Each call returns the position before the step, 0 and then 3, which leaves 6 and the text
    // 60%.
    EXPECT_EQ(dlg.StepIt(), 0);
    EXPECT_EQ(dlg.StepIt(), 3);
    EXPECT_EQ(this->Percent(dlg).toStdString(), "60%");
    // OffsetPos works from the bar's own value, so the 6 that StepIt kept back must have reached
    // it first; 4 remains.
    EXPECT_EQ(dlg.OffsetPos(-2), 6);
    EXPECT_EQ(this->Percent(dlg).toStdString(), "40%");
}

// A run of many quick steps hands the bar its position at each new
// percentage, not at every step, and nothing that reads or sets the bar
// afterwards sees an old position.
TYPED_TEST_P(ProgressFrontEnd, QuickStepsKeepTheirPositionsAndReachTheBar)
{
    typename TypeParam::Dlg dlg(0);
    ASSERT_TRUE(dlg.Create(nullptr));
    auto* bar = dlg.GetSafeHwnd()->template findChild<QProgressBar*>(QStringLiteral("1003"));
    dlg.SetRange(0, 1000);
    dlg.SetStep(1);
    int changes = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&changes](int) { ++changes; });
    // The range holds 1001 positions, so the step from 1000 returns 1000 and lands on 0; the last
    // two calls return 0 and 1 and leave the position at 2.
    for (int i = 0; i < 1003; ++i)
        ASSERT_EQ(dlg.StepIt(), i <= 1000 ? i : i - 1001) << i;  // 1001 wraps to 0
    // StepIt gives the bar its position only when events are dispatched, at most once an interval,
    // so valueChanged fires far less often than the 1003 steps.
    EXPECT_LT(changes, 500);
    // 2 x 100 / 1000 is cut down to 0.
    EXPECT_EQ(this->Percent(dlg).toStdString(), "0%");
    EXPECT_EQ(dlg.OffsetPos(10), 2);
    EXPECT_EQ(bar->value(), 12);
    for (int i = 0; i < 5; ++i)
        dlg.StepIt();
    // Looks the bar up through GetSafeHwnd because that call delivers the position kept back;
    // reading the old pointer directly could show an earlier value. 12 + 5 = 17.
    EXPECT_EQ(dlg.GetSafeHwnd()->template findChild<QProgressBar*>(QStringLiteral("1003"))->value(), 17);
    dlg.StepIt();
    // SetRange delivers the kept 18 before it changes the bounds, so the plain pointer is enough
    // for the next check.
    dlg.SetRange(0, 2000);
    EXPECT_EQ(bar->value(), 18);
    dlg.StepIt();
    EXPECT_EQ(dlg.SetPos(500), 19);
}

TYPED_TEST_P(ProgressFrontEnd, CancelOnlyRaisesAFlagThatIsReportedOnce)
{
    typename TypeParam::Dlg dlg(0);
    ASSERT_TRUE(dlg.Create(nullptr));
    QWidget* window = dlg.GetSafeHwnd();
    QTest::mouseClick(this->CancelButton(dlg), Qt::LeftButton);
    // A press sets the flag to 1 and does not count up, so two presses before a check are reported
    // as one.
    QTest::mouseClick(this->CancelButton(dlg), Qt::LeftButton);
    EXPECT_EQ(dlg.CheckCancelButton(), 1);
    EXPECT_EQ(dlg.CheckCancelButton(), 0);

    // Enter does nothing, on the window and on the focused Cancel button,
    // which receives the keys first.
    QPushButton* cancel = this->CancelButton(dlg);
    cancel->setFocus();
    for (QWidget* target : {window, static_cast<QWidget*>(cancel)}) {
        // Qt has separate codes for the main key and the one on the keypad, so both are sent.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        EXPECT_EQ(dlg.CheckCancelButton(), 0) << target->objectName().toStdString();
    }
    // QDialog turns Esc into reject(), which the window overrides to set the flag instead of
    // hiding.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(dlg.CheckCancelButton(), 1);
    // close() returns false because closeEvent ignores the event while the dialog is not being
    // destroyed.
    EXPECT_TRUE(window->close() == false);  // the close box
    EXPECT_EQ(dlg.CheckCancelButton(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dlg.GetSafeHwnd(), window);
}

TYPED_TEST_P(ProgressFrontEnd, OwnerIsDisabledOnlyWhileShownAndOnlyIfItWasEnabled)
{
    QWidget owner;
    owner.show();
    QWidget* child = new QWidget(&owner);
    {
        typename TypeParam::Dlg dlg(0);
        ASSERT_TRUE(dlg.Create(child));  // the owner is the child's top-level window
        EXPECT_FALSE(owner.isEnabled());
        // The window is made without a Qt parent; as a child it would have been disabled together
        // with the owner.
        EXPECT_TRUE(dlg.GetSafeHwnd()->isEnabled());
        EXPECT_TRUE(dlg.DestroyWindow());
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
        // The same object may create a window again once the first is gone; while one exists,
        // Create returns false.
        ASSERT_TRUE(dlg.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
    }  // the destructor enables it again
    EXPECT_TRUE(owner.isEnabled());

    // An owner that is already disabled is not recorded as disabled by the dialog, so neither
    // ReEnableParent nor DestroyWindow may enable it.
    owner.setEnabled(false);
    {
        typename TypeParam::Dlg dlg(0);
        ASSERT_TRUE(dlg.Create(&owner));
        dlg.ReEnableParent();
        EXPECT_TRUE(dlg.DestroyWindow());
    }
    EXPECT_FALSE(owner.isEnabled());
}

TYPED_TEST_P(ProgressFrontEnd, WithoutAWindowEveryOperationIsHarmless)
{
    typename TypeParam::Dlg dlg(0);
    dlg.SetStatus("x");
    dlg.SetRange(0, 5);
    // The step is a plain member that works without a window; 10 is its initial value.
    EXPECT_EQ(dlg.SetStep(1), 10);
    EXPECT_EQ(dlg.SetPos(3), 0);
    EXPECT_EQ(dlg.OffsetPos(1), 0);
    EXPECT_EQ(dlg.StepIt(), 0);
    dlg.UpdatePercent(2);
    dlg.PumpMessages();
    EXPECT_EQ(dlg.CheckCancelButton(), 0);
    dlg.HideCancelBtn();
    dlg.HideStepBar();
    dlg.ReEnableParent();
    EXPECT_FALSE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TYPED_TEST_P(ProgressFrontEnd, TitleComesFromTheCaptionId)
{
    typename TypeParam::Dlg byDefault(0);
    EXPECT_EQ(byDefault.GetCaptionId(), TypeParam::kDefaultCaption);
    ASSERT_TRUE(byDefault.Create(nullptr));
    EXPECT_EQ(byDefault.GetSafeHwnd()->windowTitle().toStdString(), TypeParam::kDefaultTitle);
    // An id other than 0 is kept as given, even when it has no string; the traits name the title
    // expected then.
    typename TypeParam::Dlg unknown(54321);
    ASSERT_TRUE(unknown.Create(nullptr));
    EXPECT_EQ(unknown.GetSafeHwnd()->windowTitle().toStdString(), TypeParam::kMissingTitle);
    unknown.SetWindowText("汇总");
    EXPECT_EQ(unknown.GetSafeHwnd()->windowTitle().toStdString(), "汇总");
}

TYPED_TEST_P(ProgressFrontEnd, ScreenShowsTheBarFillAndNoHiddenButton)
{
    typename TypeParam::Dlg dlg(0);
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetRange(0, 100);
    dlg.SetPos(50);
    auto* bar = dlg.GetSafeHwnd()->template findChild<QProgressBar*>(QStringLiteral("1003"));
    // grab() renders the widget at once, so no events need dispatching after SetPos.
    const QImage barImage = bar->grab().toImage();
    const int y = barImage.height() / 2;
    // The samples lie on either side of the fill's edge at 50 %, far enough away that a frame or
    // margin of the style does not matter.
    const QColor at40 = barImage.pixelColor(barImage.width() * 40 / 100, y);
    const QColor at60 = barImage.pixelColor(barImage.width() * 60 / 100, y);
    const QColor fill = bar->palette().color(QPalette::Highlight);
    // Sum of the channel differences, from 0 to 765. The fill is judged by which sample is nearer
    // to the highlight colour, since a style may shade it.
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_LT(distance(at40, fill), distance(at60, fill)) << "the fill must reach 40 % but not 60 %";
    EXPECT_GT(distance(at40, at60), 60);

    QPushButton* cancel = this->CancelButton(dlg);
    const QRect area = cancel->geometry();
    QImage before = dlg.GetSafeHwnd()->grab().toImage();
    dlg.HideCancelBtn();
    const QImage after = dlg.GetSafeHwnd()->grab().toImage();
    // Taken just outside the button's corner, where the layout leaves a gap below the bar.
    const QColor background = after.pixelColor(area.topLeft() - QPoint(2, 2));
    int differing = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            differing += after.pixelColor(x, yy) != background;
    EXPECT_EQ(differing, 0) << "the button's area must be background";
    // Guards the check above, which would also pass if the button had never been drawn.
    int drawnBefore = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        drawnBefore += before.pixelColor(x, area.center().y()) != background;
    EXPECT_GT(drawnBefore, 0) << "the button was drawn before";
}

TYPED_TEST_P(ProgressFrontEnd, CallbackDialogDrivesItsWindow)
{
    // Declared outside the block so that the address can be compared after the callback is gone;
    // it must not be dereferenced there.
    QWidget* window = nullptr;
    {
        typename TypeParam::CallbackDlg callback("装入数据");
        window = callback.GetDialog()->GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), "装入数据");
        callback.SetRange(4);
        callback.SetMessage("正在汇总...");
        EXPECT_EQ(window->template findChild<QLabel*>(QStringLiteral("1005"))->text().toStdString(),
                  "正在汇总...");
        // Two steps of a count of 4 are half the run, hence 50%.
        callback.StepIt();
        callback.StepIt();
        EXPECT_EQ(window->template findChild<QLabel*>(QStringLiteral("1004"))->text().toStdString(), "50%");
        QTest::mouseClick(window->template findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        EXPECT_EQ(callback.CheckCancel(), 1);
        EXPECT_EQ(callback.CheckCancel(), 0);
        callback.DisableCancel();
        EXPECT_TRUE(window->template findChild<QPushButton*>(QStringLiteral("2"))->isHidden());
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w, window) << "the window goes with the callback";
}

TYPED_TEST_P(ProgressFrontEnd, SimpleCallbackTakesTheFullCountAndNeverCancels)
{
    QLabel text;
    QProgressBar bar;
    // The label and the bar are declared first, so they outlive the callback that is given them.
    typename TypeParam::Simple callback(&text, &bar);
    callback.SetRange(70000);  // beyond 16 bits
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 70000);
    callback.StepIt();
    callback.StepIt();
    // A fresh Qt bar holds one below its minimum, so reaching 2 shows that the first step counted
    // from 0 and not from -1.
    EXPECT_EQ(bar.value(), 2);
    callback.SetMessage("正在导出...");
    EXPECT_EQ(text.text().toStdString(), "正在导出...");
    EXPECT_EQ(callback.CheckCancel(), 0);
    callback.DisableCancel();
    // With neither label nor bar, each call must simply do nothing.
    typename TypeParam::Simple detached(nullptr, nullptr);
    detached.SetRange(3);
    detached.SetMessage("x");
    detached.StepIt();
    EXPECT_EQ(detached.CheckCancel(), 0);
}

// A new case must be added to this list as well; gtest reports one that is defined but not
// registered.
REGISTER_TYPED_TEST_SUITE_P(ProgressFrontEnd, PercentFollowsTheGivenPositionAndWraps,
                            QuickStepsKeepTheirPositionsAndReachTheBar,
                            CancelOnlyRaisesAFlagThatIsReportedOnce,
                            OwnerIsDisabledOnlyWhileShownAndOnlyIfItWasEnabled,
                            WithoutAWindowEveryOperationIsHarmless, TitleComesFromTheCaptionId,
                            ScreenShowsTheBarFillAndNoHiddenButton, CallbackDialogDrivesItsWindow,
                            SimpleCallbackTakesTheFullCountAndNeverCancels);
