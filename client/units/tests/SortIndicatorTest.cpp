// The sort indicators of the option file and the sort dialog.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "client/units/tests/ModalDriver.h"
#include "client/units/SortIndicatorHistory.h"
#include "client/document/tests/UnitBuilderFixture.h"
#include "client/units/views/SortDlg.h"
#include "platform/fs/IniFile.h"
#include "platform/text/Text.h"

namespace {

// Each process and test gets its own file name, so tests running side by side do not share a file.
// Within one test the name stays the same, so an OptionFile must be gone before the next one is
// made, as in the loop of DamagedNumbers.
struct OptionFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zk-fni-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".FNI");
    ~OptionFile() { std::filesystem::remove(path); }
    // The option file is GBK text.
    void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << Text::Utf8ToGbk(text); }
    // Loads the file anew on each call and so sees what Add has written to disk. "?" comes back
    // when there is no value under the key.
    std::string Get(const char* key) const
    {
        CIniFile ini;
        (void)ini.Load(path.string());
        return ini.GetString("单位排列指标", key, "?", 1024);
    }
};

TEST(SortIndicatorHistoryTest, NewestFirstAndTheFiftyFirstOverwritesSlotZero)
{
    OptionFile file;
    file.Write("[其他]\r\nk=v\r\n");
    // Text n lands in slot n, so fifty additions to a file without the section leave the count at
    // 50 and the newest number at 49.
    for (int n = 0; n < 50; ++n)
        ASSERT_TRUE(SortIndicatorHistory::Add(file.path.string(), "T01.A" + std::to_string(n)));
    EXPECT_EQ("50", file.Get("指标数目"));
    EXPECT_EQ("49", file.Get("当前指标序号"));
    // A text that is already stored counts as success and uses no slot, so the newest number stays
    // where it was.
    ASSERT_TRUE(SortIndicatorHistory::Add(file.path.string(), "T01.A49"));  // stored already
    EXPECT_EQ("49", file.Get("当前指标序号"));
    // The slots are full and the newest number is 49, so the next one wraps to 0: the new text
    // replaces T01.A0 and the count stays 50.
    ASSERT_TRUE(SortIndicatorHistory::Add(file.path.string(), "新"));
    EXPECT_EQ("新", file.Get("指标0"));
    EXPECT_EQ("0", file.Get("当前指标序号"));
    EXPECT_EQ("50", file.Get("指标数目"));
    // Reading starts at the newest slot and goes down, wrapping at the bottom: slot 0, then 49, 48
    // and so on to 1. The oldest text left is therefore T01.A1, last in the result.
    const std::vector<std::string> texts = SortIndicatorHistory::Read(file.path.string());
    ASSERT_EQ(50u, texts.size());
    EXPECT_EQ("新", texts[0]);
    EXPECT_EQ("T01.A49", texts[1]);
    EXPECT_EQ("T01.A1", texts.back());
    // A section that was in the file before must survive the additions.
    CIniFile other;
    (void)other.Load(file.path.string());
    EXPECT_EQ("v", other.GetString("其他", "k", ""));
}

TEST(SortIndicatorHistoryTest, DamagedNumbers)
{
    // The file holds "a" in slot 0 and "b" in slot 1 in each case; only the two numbers differ.
    // With the newest number at 1 the order read is "b", "a".
    const struct {
        const char* count;
        const char* current;
        std::vector<std::string> read;
    } cases[] = {
        {"99", "1", {"b", "a"}},     // slots past 49 are empty
        {"-5", "1", {}},             // a count below 1 reads nothing
        {"2", "-5", {"a"}},          // slot -1 does not exist, slot 0 does
        {"2147483647", "1", {"b", "a"}},  // two characters: 21 slots
    };
    for (const auto& c : cases) {
        OptionFile file;
        file.Write(std::string("[单位排列指标]\r\n指标数目=") + c.count + "\r\n当前指标序号=" + c.current +
                   "\r\n指标0=a\r\n指标1=b\r\n");
        EXPECT_EQ(c.read, SortIndicatorHistory::Read(file.path.string())) << c.count << " " << c.current;
        // Damaged numbers must not stop an addition.
        EXPECT_TRUE(SortIndicatorHistory::Add(file.path.string(), "new"));
        // The new text lies in the slot the newest number names.
        EXPECT_EQ("new", file.Get(("指标" + file.Get("当前指标序号")).c_str())) << c.count << " " << c.current;
    }
}

TEST(SortDlgTest, AnIndicatorIsRequiredForTheThirdKind)
{
    UnitsTest::DemoDocument demo;
    CSortDlg dialog(&demo.doc, demo.doc.GetTables());
    EXPECT_EQ(0, dialog.m_nSortKind);
    EXPECT_EQ(0, dialog.m_nDirection);
    EXPECT_FALSE(dialog.findChild<QComboBox*>(QStringLiteral("1352"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>(QStringLiteral("1351"))->isEnabled());
    // setChecked works on the disabled button too, where click() would do nothing. This gives the
    // third kind with no indicator text, which OnOK refuses with a message.
    dialog.findChild<QRadioButton*>(QStringLiteral("1351"))->setChecked(true);
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ((std::vector<std::string>{"请输入排序指标！"}), demo.sink.Texts());
    dialog.findChild<QComboBox*>(QStringLiteral("1352"))->setEditText(QStringLiteral("T01.C2"));
    // 1353 is the descending direction: after OnOK the document's ascending flag is 0.
    dialog.findChild<QRadioButton*>(QStringLiteral("1353"))->setChecked(true);
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(2, demo.doc.GetListSortKind());
    EXPECT_EQ(0, demo.doc.IsListAscending());
    EXPECT_EQ((std::vector<std::string>{"T01.C2"}), SortIndicatorHistory::Read(demo.doc.GetOptionFileName()));

    // Opened again: the document's choice and the history.
    WhenModal([](QDialog* shown) {
        EXPECT_EQ("T01.C2", shown->findChild<QComboBox*>(QStringLiteral("1352"))->currentText().toStdString());
        EXPECT_TRUE(shown->findChild<QRadioButton*>(QStringLiteral("1353"))->isChecked());
        // Choosing another kind disables the indicator box again, though it still holds its text.
        // The click on "1" then ends DoModal with IDOK, and the document takes over kind 1.
        shown->findChild<QRadioButton*>(QStringLiteral("1347"))->click();
        EXPECT_FALSE(shown->findChild<QComboBox*>(QStringLiteral("1352"))->isEnabled());
        Click(shown, "1");
    });
    CSortDlg again(&demo.doc, demo.doc.GetTables());
    EXPECT_EQ(IDOK, again.DoModal());
    EXPECT_EQ(1, demo.doc.GetListSortKind());
}

}  // namespace
