/*
 * Checks what a program sets up when it starts: Qt's own texts in the right language, the window
 * icon and the format of dates in lists. Translators, default locale and window icon belong to the
 * whole process, so the fixture and the icon test put them back for the tests that follow. The
 * message box cases show a real modal box through QtMessageSink and answer it from a timer.
 */
#include "platform/ui/qt/ProgramStartUp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/qt/QtMessageSink.h"

namespace {

// Uses an application that another test has made, since Qt allows one per process; qobject_cast
// makes sure that it is a QApplication.
QApplication& StartUpTestApp()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "platform_uiqt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Takes every translator of the application out again, so that each case
// starts in English and later tests are not translated.
void RemoveTranslators()
{
    // Finds the translators as children of the application object, so one with another parent
    // would be left in place.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Shows a message box of the program's sink and reads its buttons, left to
// right, before pressing the one named `press`.
std::vector<QString> ButtonsOf(unsigned type, const QString& press, int& answer)
{
    std::vector<QString> texts;
    // Show blocks until the box is answered, so the work is done by a timer that fires in the
    // box's own event loop.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may fire before the box is up; it then returns and tries again on the next
        // turn.
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that a later timeout cannot read the buttons a second time.
        poll.stop();
        QAbstractButton* pressed = nullptr;
        for (QAbstractButton* button : box->findChild<QDialogButtonBox*>()->buttons()) {
            texts.push_back(button->text());
            if (button->text() == press)
                pressed = button;
        }
        // Without a button of that text the box is rejected, so a wrong translation ends in a
        // failed comparison and not in a test that hangs.
        if (pressed)
            pressed->click();
        else
            box->reject();
    });
    poll.start();
    QtMessageSink sink("测试");
    answer = sink.Show("是否保存?", {}, type);
    return texts;
}

class ProgramStartUpTest : public ::testing::Test {
protected:
    void SetUp() override { StartUpTestApp(); }
    void TearDown() override
    {
        RemoveTranslators();
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(ProgramStartUpTest, MessageBoxButtonsSpeakChineseOnASystemWithoutALanguage)
{
    // A virtual display's C locale has no translation: Chinese is taken.
    ASSERT_EQ(InstallQtTranslations(QLocale::c()), QLocale(QLocale::Chinese, QLocale::China));
    int answer = 0;
    std::vector<QString> buttons = ButtonsOf(MB_YESNOCANCEL | MB_ICONQUESTION, QStringLiteral("否(&N)"), answer);
    // The order of the buttons depends on the platform's style, so both lists are sorted and only
    // the texts are compared.
    std::sort(buttons.begin(), buttons.end());
    std::vector<QString> expected = {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    // The button was found by its Chinese text, yet the answer is still the IDNO code that callers
    // test for.
    EXPECT_EQ(answer, IDNO);
    buttons = ButtonsOf(MB_OKCANCEL, QStringLiteral("确定"), answer);
    std::sort(buttons.begin(), buttons.end());
    expected = {QStringLiteral("确定"), QStringLiteral("取消")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(answer, IDOK);
}

TEST_F(ProgramStartUpTest, TheSystemLanguageComesFirstAndAFolderWithoutQtsTextsLeavesEnglish)
{
    EXPECT_EQ(InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany)),
              QLocale(QLocale::German, QLocale::Germany));
    // Looks up a text of Qt itself, which shows that the translator is really in use and not only
    // that the right locale was returned.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    RemoveTranslators();

    ZkTest::TempDir empty;
    // The second argument names the folder to search. In an empty one neither German nor the
    // Chinese fallback can be found, so the C locale is returned.
    EXPECT_EQ(InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany), QString::fromStdString(empty.path.string())),
              QLocale::c());
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty()) << "nothing is left installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST_F(ProgramStartUpTest, EveryWindowCarriesTheProgramsOwnIcon)
{
    const QIcon client = ProgramIcon(ProgramKind::ReportClient);
    const QIcon asset = ProgramIcon(ProgramKind::AssetHost);
    ASSERT_FALSE(client.isNull());
    // QIcon has no comparison of its own, so the rendered images are compared.
    EXPECT_NE(client.pixmap(32).toImage(), asset.pixmap(32).toImage()) << "each program has a picture of its own";
    for (int size : {16, 32, 48})
        EXPECT_EQ(client.pixmap(size).size(), QSize(size, size));

    StartProgramLook(ProgramKind::AssetHost);
    // The window sets no icon; QWidget then reports the application's, which is how the icon
    // reaches each window.
    QWidget window;
    EXPECT_EQ(window.windowIcon().pixmap(32).toImage(), asset.pixmap(32).toImage());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
    // The icon belongs to the application and would otherwise stay for later tests.
    QApplication::setWindowIcon(QIcon());
}

TEST_F(ProgramStartUpTest, ListDatesFollowTheLocaleWithTheWholeYear)
{
    // A morning hour of one digit and a day above 12 make the differences visible: the date order
    // follows the locale, while the time is 09:05 in all three, without AM even for the United
    // States.
    const QDateTime time(QDate(2026, 12, 18), QTime(9, 5));
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), "2026-12-18 09:05"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/18/2026 09:05"},
        {QLocale(QLocale::German, QLocale::Germany), "18.12.2026 09:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListDateTimeText(time, c.locale).toStdString(), c.text) << c.locale.name().toStdString();
    // Set for the call that passes no locale; TearDown puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(ListDateTimeText(time).toStdString(), "2026-12-18 09:05") << "the default locale";
}

}  // namespace
