// The named query conditions: the file "Conditon.dat" and pane 229 with its
// add, edit, delete and drag.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>

#include <QAction>
#include <QMimeData>
#include <QToolBar>

#include "client/analysis/results/ConditionLibrary.h"
#include "client/analysis/results/ConditionWnd.h"
#include "client/analysis/tests/AnalysisTestSupport.h"
#include "client/tableviews/DlgFormulaEditor.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "platform/ui/Clipboard.h"

namespace {

using Quarne::CConditionWnd;
using Quarne::ConditionMap;

// Returns the raw bytes, so comparisons see the GBK encoding and the CRLF line ends. A failed read
// is reported with its path but does not stop the test.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(AtomicFile::ReadBytes(path, bytes)) << path;
    return bytes;
}

// Compares the written file byte for byte, then reads it back. The texts hold quotes, &, < and
// line feeds, so escaping is covered both ways; a line feed becomes CRLF in the file and a line
// feed again when read.
TEST(ConditionLibrary, WritesInNameOrderAndReadsBackExactly)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "Conditon.dat";
    // Sorting by UTF-8 bytes would put 基 (E5) before 汇 (E6), the reverse of the GBK order, so
    // these two names show which encoding decides the order in the file.
    const ConditionMap library = {
        {"汇总单位", "fm.bblx == \"9\""},
        {"基层单位", "fm.bblx == \"0\""},
        {"b", "t01.a1 > 0 && t01.a2 < 5"},
        {"a", "x & y <z>\nline two\n"},
    };
    ASSERT_TRUE(Quarne::WriteConditionLibrary(path, library));
    // Names by their GBK bytes: 基 (BB F9) after 汇 (BB E3).
    EXPECT_EQ(FileBytes(path),
              Text::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<Conditions>\r\n"
                              " <Condition name=\"a\">x &amp; y &lt;z&gt;\r\nline two\r\n</Condition>\r\n"
                              " <Condition name=\"b\">t01.a1 &gt; 0 &amp;&amp; t01.a2 &lt; 5</Condition>\r\n"
                              " <Condition name=\"汇总单位\">fm.bblx == &quot;9&quot;</Condition>\r\n"
                              " <Condition name=\"基层单位\">fm.bblx == &quot;0&quot;</Condition>\r\n"
                              "</Conditions>\r\n"));
    ConditionMap read;
    std::string error;
    ASSERT_TRUE(Quarne::ReadConditionLibrary(path, read, error)) << error;
    EXPECT_EQ(read, library);
}

// Sets the reader's cases apart: a missing file is an empty library, a condition without a name is
// kept under the empty name, and a file that breaks off or leans on entities is refused.
TEST(ConditionLibrary, MissingNamelessDamagedAndHostileFiles)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "Conditon.dat";
    ConditionMap read;
    std::string error;
    EXPECT_TRUE(Quarne::ReadConditionLibrary(path, read, error)) << "a missing file is an empty library";
    EXPECT_TRUE(read.empty());

    ASSERT_TRUE(AtomicFile::SaveBytes(path, "<Conditions><Condition>true</Condition></Conditions>"));
    ASSERT_TRUE(Quarne::ReadConditionLibrary(path, read, error));
    EXPECT_EQ(read, (ConditionMap{{"", "true"}}));

    // Converted to GBK, so that the cuts and flips below also hit the middle of two-byte
    // characters.
    const std::string whole = Text::Utf8ToGbk(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><Conditions><Condition name=\"基层单位\">fm.bblx == \"0\""
        "</Condition><Condition name=\"b\">1 &lt; 2</Condition></Conditions>");
    // Each proper beginning of the file must fail, from the empty file at cut 0, which unlike a
    // missing file is an error, to the one that lacks just the final bracket.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        ASSERT_TRUE(AtomicFile::SaveBytes(path, whole.substr(0, cut)));
        EXPECT_FALSE(Quarne::ReadConditionLibrary(path, read, error)) << cut;
        // A failed read may leave the conditions it got before the break, and the file holds two.
        EXPECT_LE(read.size(), 2u);
    }
    // Damages one byte at a time. A changed letter can still leave a well-formed file, so the
    // result is not checked; what counts is that the reader comes back from each variant.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x21);
        ASSERT_TRUE(AtomicFile::SaveBytes(path, flipped));
        (void)Quarne::ReadConditionLibrary(path, read, error);
    }
    // The first text names an outside file through an entity. The second nests entities, and &b;
    // would grow to four times ten letters, 40 in all.
    const char* hostile[] = {
        "<!DOCTYPE Conditions [<!ENTITY e SYSTEM \"/etc/passwd\">]><Conditions><Condition name=\"a\">&e;</Condition></Conditions>",
        "<!DOCTYPE Conditions [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><Conditions>&b;</Conditions>",
    };
    for (const char* text : hostile) {
        ASSERT_TRUE(AtomicFile::SaveBytes(path, text));
        EXPECT_FALSE(Quarne::ReadConditionLibrary(path, read, error)) << text;
        // Both a missing and an empty "a" are accepted. Asking count first keeps read["a"] from
        // inserting an entry.
        EXPECT_EQ(read.count("a") ? read["a"] : std::string(), "") << "no entity is expanded";
    }
}

TEST(ConditionLibrary, LargeLibrariesAndAFailedWrite)
{
    ZkTest::TempDir dir;
    const std::string path = dir / "Conditon.dat";
    ConditionMap library;
    for (int i = 0; i < 10000; ++i)
        library["c" + std::to_string(i)] = "t01.a1 > " + std::to_string(i);
    // One text of 1,048,576 characters beside the 10,000 short ones, so both the number of
    // conditions and the length of one are tried.
    library["big"] = std::string(1 << 20, 'x');
    ASSERT_TRUE(Quarne::WriteConditionLibrary(path, library));
    ConditionMap read;
    std::string error;
    ASSERT_TRUE(Quarne::ReadConditionLibrary(path, read, error)) << error;
    EXPECT_EQ(read, library);

    // A folder in the way of the temporary file's rename: the old file stays.
    const std::string blocked = dir / "blocked";
    // A folder that is not empty cannot be replaced by renaming a file onto it, so the write is
    // bound to fail at its last step.
    std::filesystem::create_directories(blocked + "/Conditon.dat/inner");
    EXPECT_FALSE(Quarne::WriteConditionLibrary(blocked + "/Conditon.dat", {{"a", "1"}}, &error));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/Conditon.dat/inner"));
}

// The dialogs as a user answers them: the editor's text (none: Cancel) and
// the name.
std::deque<std::optional<std::string>> g_editorAnswers;
// Records the text each editor opened with, which tells a test how often the editor came up as
// well as what it showed.
std::vector<std::string> g_editorPresets;
std::deque<std::optional<std::string>> g_nameAnswers;

// Plays the user in the formula editor. A queued text is entered and confirmed; a queued nullopt
// is used up and cancels.
int AnswerEditor(Quarne::CDlgFormulaEditor& dialog)
{
    g_editorPresets.push_back(dialog.GetText());
    // An empty queue cancels as well, so a command that reopens the editor more often than the
    // test planned comes to an end.
    if (g_editorAnswers.empty() || !g_editorAnswers.front()) {
        if (!g_editorAnswers.empty())
            g_editorAnswers.pop_front();
        return IDCANCEL;
    }
    dialog.SetText(*g_editorAnswers.front());
    g_editorAnswers.pop_front();
    return IDOK;
}

// Checks the caption, label and length limit at each call, then answers from the queue. Unlike in
// AnswerEditor, a nullopt is not taken off the queue, so it goes on cancelling.
int AnswerName(CDlgSetParent& dialog)
{
    EXPECT_EQ(dialog.m_strCaption, "新建查询条件");
    EXPECT_EQ(dialog.m_strLabel, "条件名称：");
    EXPECT_EQ(dialog.m_nMaxLength, 100);
    if (g_nameAnswers.empty() || !g_nameAnswers.front())
        return IDCANCEL;
    dialog.m_strText = *g_nameAnswers.front();
    g_nameAnswers.pop_front();
    return IDOK;
}

// Gives each test its own folder, message sink and clipboard, and routes the two dialogs to the
// queues above. Tests fill the queues first and then call the pane's commands.
struct PaneFixture : ::testing::Test {
    AnalysisTest::DemoTask demo;
    ZkTest::TempDir dir;
    RecordingMessageSink sink;
    MemoryClipboard clipboard;
    Clipboard* previousClipboard = nullptr;

    PaneFixture()
    {
        // The queues are globals, so answers left over from an earlier test would otherwise be
        // given in this one.
        g_editorAnswers.clear();
        g_editorPresets.clear();
        g_nameAnswers.clear();
        CConditionWnd::s_pEditorRunner = AnswerEditor;
        CDlgSetParent::s_pRunner = AnswerName;
        previousClipboard = SetClipboard(&clipboard);
    }
    ~PaneFixture() override
    {
        // The runners are static, and the clipboard object is a member that dies right after this
        // body, so both are taken out of use here.
        CConditionWnd::s_pEditorRunner = nullptr;
        CDlgSetParent::s_pRunner = nullptr;
        SetClipboard(previousClipboard);
    }
    std::string Library() const { return dir / "Conditon.dat"; }
    // Read at the moment the pane asks for its document, so a test can close the task under a pane
    // that already exists.
    bool taskOpen = true;
    // The pane writes its library when it is destroyed. Held in the test body, it goes before the
    // fixture does, while the folder and the sink still exist.
    std::unique_ptr<CConditionWnd> Pane()
    {
        return std::make_unique<CConditionWnd>(dir.path.string(),
                                               [this] { return taskOpen ? &demo.doc : nullptr; });
    }
    static std::vector<std::string> Shown(const CConditionWnd& pane)
    {
        std::vector<std::string> names;
        for (int i = 0; i < pane.GetList()->count(); ++i)
            names.push_back(pane.GetList()->item(i)->text().toStdString());
        return names;
    }
    // Clears first so that one row is selected whatever an earlier command left. The row must
    // exist, as item() returns null past the end.
    static void Select(CConditionWnd& pane, int row)
    {
        pane.GetList()->clearSelection();
        pane.GetList()->item(row)->setSelected(true);
    }
};

TEST_F(PaneFixture, NamesShowDescendingNewOnesAppendAndTheFileIsWrittenWhenThePaneGoes)
{
    ASSERT_TRUE(Quarne::WriteConditionLibrary(Library(), {{"b", "1 > 0"}, {"a", "2 > 0"}, {"c", "3 > 0"}}));
    auto pane = Pane();
    EXPECT_EQ(pane->objectName().toStdString(), "59657");
    QToolBar* bar = pane->GetToolBar();
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->objectName().toStdString(), "40476");
    EXPECT_EQ(pane->GetList()->objectName().toStdString(), "111");
    EXPECT_EQ(Shown(*pane), (std::vector<std::string>{"c", "b", "a"}));

    // Both answers carry outer blanks, and the checks expect them trimmed: " d " is stored as "d".
    g_editorAnswers = {std::string("  t01.a1 > 0  ")};
    g_nameAnswers = {std::string(" d ")};
    // With "c" selected beforehand, the checks show that the editor still opens empty and that the
    // new condition takes the selection over.
    Select(*pane, 0);
    pane->OnAdd();
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts().front();
    EXPECT_EQ(Shown(*pane), (std::vector<std::string>{"c", "b", "a", "d"}));
    ASSERT_EQ(pane->GetList()->selectedItems().size(), 1);
    EXPECT_EQ(pane->GetList()->selectedItems().front()->text().toStdString(), "d");
    EXPECT_EQ(pane->GetCondition("d"), "t01.a1 > 0");
    EXPECT_EQ(g_editorPresets, (std::vector<std::string>{""}));
    // Nothing reaches the disk before the pane goes.
    EXPECT_EQ(FileBytes(Library()).find("name=\"d\""), std::string::npos);
    // The library goes to the folder it came from, also after the task closed.
    taskOpen = false;
    pane.reset();
    const std::string bytes = FileBytes(Library());
    const std::size_t a = bytes.find("name=\"a\""), b = bytes.find("name=\"b\""), c = bytes.find("name=\"c\""),
                      d = bytes.find("name=\"d\"");
    ASSERT_NE(d, std::string::npos);
    // npos is the largest value, so with d found the chain also proves that a, b and c are there.
    // The file is in ascending order although the list shows the names descending.
    EXPECT_TRUE(a < b && b < c && c < d);
}

TEST_F(PaneFixture, AddRefusesTextsThatDoNotCompileAndDuplicateNames)
{
    ASSERT_TRUE(Quarne::WriteConditionLibrary(Library(), {{"ABC", "1 > 0"}}));
    auto pane = Pane();
    g_editorAnswers = {std::string("t01.a1 >")};
    pane->OnAdd();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"存在语法错误，刚编辑的公式已经复制到剪贴板中！"}));
    EXPECT_EQ(sink.Messages().front().type, MB_ICONWARNING);
    std::string copied;
    // The refused text goes to the clipboard, so the user's typing is not lost when the editor is
    // gone.
    ASSERT_TRUE(clipboard.GetData("text/plain", copied));
    EXPECT_EQ(copied, "t01.a1 >");
    EXPECT_EQ(Shown(*pane), (std::vector<std::string>{"ABC"}));

    // A duplicate name, in any letter case, starts the command again with
    // an empty editor; the second round is cancelled.
    sink.Clear();
    g_editorPresets.clear();
    // One OnAdd uses up both answers: the first text meets the duplicate name, and the nullopt
    // cancels the editor that opens again.
    g_editorAnswers = {std::string("1 > 0"), std::nullopt};
    g_nameAnswers = {std::string("abc")};
    pane->OnAdd();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"有重复的名称，请重新命名!"}));
    EXPECT_EQ(g_editorPresets, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Shown(*pane), (std::vector<std::string>{"ABC"}));
    EXPECT_EQ(pane->GetLibrary().size(), 1u);

    // An empty text that does not check ends without a word.
    sink.Clear();
    g_editorAnswers = {std::string("   ")};
    g_nameAnswers = {std::nullopt};
    pane->OnAdd();
    EXPECT_EQ(pane->GetLibrary().size(), 1u);
}

TEST_F(PaneFixture, EditAndDeleteWorkOnTheSelectedCondition)
{
    ASSERT_TRUE(Quarne::WriteConditionLibrary(Library(), {{"a", "1 > 0"}, {"b", "2 > 0"}}));
    auto pane = Pane();
    pane->GetList()->clearSelection();
    // Without a selection both commands stop at a message, one each, before any editor or
    // question.
    pane->OnEdit();
    pane->OnDelete();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"请先选择查询条件!", "请先选择查询条件!"}));

    sink.Clear();
    Select(*pane, 1);  // "a"
    g_editorAnswers = {std::string(" 5 > 1 ")};
    pane->OnEdit();
    // Editing starts from the stored text. The list of presets grows over the test, so the last
    // entry belongs to this call.
    EXPECT_EQ(g_editorPresets.back(), "1 > 0");
    EXPECT_EQ(pane->GetCondition("a"), "5 > 1");
    g_editorAnswers = {std::string("5 >")};
    pane->OnEdit();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"存在语法错误，不能保存。刚才的公式已经复制到剪贴板中！"}));
    // The text that does not compile leaves the condition as the edit before had made it.
    EXPECT_EQ(pane->GetCondition("a"), "5 > 1");

    sink.Clear();
    sink.Answer(IDNO);
    pane->OnDelete();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"你是否真的要删除所选择的查询条件吗？"}));
    EXPECT_EQ(pane->GetLibrary().size(), 2u);
    sink.Answer(IDYES);
    pane->OnDelete();
    EXPECT_EQ(Shown(*pane), (std::vector<std::string>{"b"}));
    EXPECT_EQ(pane->GetLibrary().count("a"), 0u);

    // The drag carries the condition, not the name.
    std::unique_ptr<QMimeData> data(pane->GetList()->MakeDragData(pane->GetList()->item(0)));
    EXPECT_EQ(data->data("text/plain").toStdString(), "2 > 0");
}

// The file breaks off inside the second condition. The pane shows what could be read, but locks
// its commands and skips the write at its end, since writing the partial library would destroy the
// rest of the file.
TEST_F(PaneFixture, ADamagedFileIsToldOnceShownAsReadAndKept)
{
    const std::string damaged = "<Conditions><Condition name=\"a\">1 &gt; 0</Condition><Condition name=\"b\">2";
    ASSERT_TRUE(AtomicFile::SaveBytes(Library(), damaged));
    auto pane = Pane();
    ASSERT_EQ(sink.Texts().size(), 1u);
    // rfind from position 0 is a starts-with test; the text after the line break is left open.
    EXPECT_EQ(sink.Texts().front().rfind("读取文件" + Library() + "失败!\n", 0), 0u) << sink.Texts().front();
    EXPECT_FALSE(pane->IsWritable());
    for (QAction* action : pane->GetToolBar()->actions())
        EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(Shown(*pane), (std::vector<std::string>{"b", "a"}));
    pane.reset();
    EXPECT_EQ(FileBytes(Library()), damaged);
}

TEST_F(PaneFixture, AFailedWriteIsTold)
{
    const std::string folder = dir / "task";
    std::filesystem::create_directories(folder);
    // Built on a folder of its own and not through Pane(), so that the folder can be removed while
    // the fixture's directory stays.
    auto pane = std::make_unique<CConditionWnd>(folder, [this] { return &demo.doc; });
    std::filesystem::remove_all(folder);
    // The library is empty and unchanged, yet the pane still tries to write it, which is why a
    // missing folder is enough to bring up the message.
    pane.reset();
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"保存文件" + folder + "/Conditon.dat失败!"}));
}

}  // namespace
