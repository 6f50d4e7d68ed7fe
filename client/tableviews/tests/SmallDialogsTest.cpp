#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/tableviews/DfDlgTaskLoad.h"
#include "client/tableviews/DfExTextDlg.h"
#include "client/tableviews/DfFhDBDlg.h"
#include "client/tableviews/TableNumberDialogs.h"
#include "client/tableviews/DlgImportTxt.h"
#include "client/tableviews/DlgInfo.h"
#include "client/tableviews/DlgPrintSet.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace {

// Runs the steps on the modal dialog once its loop is up; a dialog still
// open after them is cancelled, so a refusal shows as IDCANCEL.
void WhenSmallDialogModal(std::function<void(QDialog*)> steps)
{
    // Must be queued before DoModal, which blocks until the dialog closes. If the timer fires
    // before a modal window is active, the function queues itself again with the same steps.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenSmallDialogModal(steps);
            return;
        }
        steps(dialog);
        // A refused OK leaves the dialog open; without the reject DoModal would not return and the
        // test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The type is part of the search, because a number is unique only within its dialog: 1008 is a
// line edit in the text file options but a check box in the column count dialog.
template <class T>
T* Control(QWidget* dialog, const char* id)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(nullptr, control) << id;
    return control;
}

// Replaces the whole content in one step. setText sends no key events and passes by any validator,
// so a value out of range reaches the check behind OK.
void Type(QWidget* dialog, const char* id, const char* text)
{
    Control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
}

void Click(QWidget* dialog, const char* id)
{
    // Goes through a real mouse click, so a disabled button does not react as it would to a direct
    // call of its slot.
    QTest::mouseClick(Control<QAbstractButton>(dialog, id), Qt::LeftButton);
}

// A dialog run: its answer and the texts of the messages it showed.
struct SmallRun {
    int answer = 0;
    std::vector<std::string> messages;
};

template <class Dialog>
SmallRun RunSmall(Dialog& dialog, std::function<void(QDialog*)> steps)
{
    // The sink has to exist before DoModal and until its texts are copied, as refusals are shown
    // while the dialog's loop is running.
    RecordingMessageSink sink;
    WhenSmallDialogModal(std::move(steps));
    SmallRun run;
    run.answer = dialog.DoModal();
    run.messages = sink.Texts();
    return run;
}

const std::string kRange1To1000 = "请输入一个介于1到1000之间的整数";

TEST(SmallTableDialogs, PrintSchemeNamesAreTrimmedAndChosenByPrefix)
{
    struct AddCase {
        const char* typed;
        int answer;
        const char* name;
        std::vector<std::string> messages;
    };
    // Two blanks are trimmed to nothing and refused, so the helper cancels the dialog; the blanks
    // around 季报方案 are cut and the name is accepted.
    for (const AddCase& c : std::vector<AddCase>{{"  ", IDCANCEL, "", {"打印方案不能为空"}},
                                                 {" 季报方案 ", IDOK, "季报方案", {}}}) {
        Quarne::CDlgAddPrintSet add;
        const SmallRun run = RunSmall(add, [&](QDialog* d) {
            EXPECT_EQ(QStringLiteral("打印方案"), d->windowTitle());
            Type(d, "1047", c.typed);
            Click(d, "1");
        });
        EXPECT_EQ(c.answer, run.answer) << c.typed;
        EXPECT_EQ(c.messages, run.messages) << c.typed;
        // After a refusal only the answer and the message count; the name field is not compared.
        if (c.answer == IDOK) {
            EXPECT_EQ(c.name, add.m_strName);
        }
    }

    // The set sorts by UTF-8 bytes, which puts 年报 before 报表一 and 报表一 before 报表二. The dialog has to
    // sort again by GBK to give the list expected below.
    const std::set<std::string> schemes = {"年报", "报表二", "报表一", "Alpha"};
    struct SelCase {
        const char* preset;
        const char* chosen;  // null: nothing selected, OK refused
    };
    // The preset picks the first listed name that begins with it. In GBK 二 (B6FE) comes before 一
    // (D2BB), so 报 gives 报表二; "al" finds Alpha because case is ignored, and 月 begins none of the
    // names.
    for (const SelCase& c : std::vector<SelCase>{{"报", "报表二"}, {"al", "Alpha"}, {"", nullptr}, {"月", nullptr}}) {
        Quarne::CDlgSelPrintSet choose;
        // The dialog gets a pointer to the set, so the set is declared outside the loop and
        // outlives each dialog.
        choose.m_pPrintSets = &schemes;
        choose.m_strPrintSet = c.preset;
        QStringList listed;
        const SmallRun run = RunSmall(choose, [&](QDialog* d) {
            auto* list = Control<QListWidget>(d, "1088");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            Click(d, "1");
        });
        // GBK order: letters first, then 报 (B1A8) before 年 (C4EA).
        EXPECT_EQ((QStringList{"Alpha", "报表二", "报表一", "年报"}), listed);
        if (c.chosen) {
            EXPECT_EQ(IDOK, run.answer) << c.preset;
            EXPECT_EQ(c.chosen, choose.m_strPrintSet);
        } else {
            EXPECT_EQ(IDCANCEL, run.answer) << c.preset;
            EXPECT_EQ(std::vector<std::string>{"请您选择一个打印方案"}, run.messages);
        }
    }
}

TEST(SmallTableDialogs, TextFileOptionsGiveTheSeparatorAndTheFileName)
{
    struct TextCase {
        const char* kindId;
        const char* file;
        const char* other;
        const char* width;
        int answer;
        int separator;
        const char* fileAfter;
        std::vector<std::string> messages;
    };
    // The separator is an int because a typed symbol may take two bytes: 甲 gives 0xBCD7, its GBK
    // code. A name without an extension gets .TXT, while a.csv keeps its own. The width is checked
    // for the other kinds too: 256 is refused with 1029 chosen, although only the fixed width kind
    // 1019 makes use of it.
    const std::vector<TextCase> cases = {
        {"1029", "out", "", "10", IDOK, ',', "out.TXT", {}},
        {"1140", "a.csv", "", "10", IDOK, ';', "a.csv", {}},
        {"1141", "x", "", "10", IDOK, ' ', "x.TXT", {}},
        {"1017", "x", "", "10", IDOK, '\t', "x.TXT", {}},
        {"1019", "x", "", "12", IDOK, ' ', "x.TXT", {}},
        {"1018", "x", "|", "10", IDOK, '|', "x.TXT", {}},
        {"1018", "x", "甲", "10", IDOK, 0xBCD7, "x.TXT", {}},
        {"1018", "x", "", "10", IDCANCEL, 0, "", {"文件名和其它符号不能为空!"}},
        {"1029", "", "", "10", IDCANCEL, 0, "", {"文件名和其它符号不能为空!"}},
        {"1019", "x", "", "0", IDCANCEL, 0, "", {"请输入一个介于1到255之间的整数"}},
        {"1029", "x", "", "256", IDCANCEL, 0, "", {"请输入一个介于1到255之间的整数"}},
    };
    for (const TextCase& c : cases) {
        Quarne::DfExTextDlg dlg;
        const SmallRun run = RunSmall(dlg, [&](QDialog* d) {
            Click(d, c.kindId);
            Type(d, "1047", c.file);
            Type(d, "1008", c.other);
            Type(d, "1009", c.width);
            Click(d, "1");
        });
        // Names the failing case, since several rows share the same kind or file name.
        const std::string label = std::string(c.kindId) + " " + c.file + " " + c.other + " " + c.width;
        EXPECT_EQ(c.answer, run.answer) << label;
        EXPECT_EQ(c.messages, run.messages) << label;
        // Separator and file name are defined results only after OK; the refused rows carry
        // placeholders there.
        if (c.answer == IDOK) {
            EXPECT_EQ(c.separator, dlg.m_nSeparator) << label;
            EXPECT_EQ(c.fileAfter, dlg.m_strFileName) << label;
        }
    }
}

TEST(SmallTableDialogs, TextFileDialogFollowsItsDirectionAndBrowses)
{
    // Direction 1 writes a file and 0 reads one, which changes the caption, the check box text and
    // whether the file request is for opening.
    for (int direction : {1, 0}) {
        RecordingFileDialog files;
        // The answer must be in place before the steps press the browse button 1148, which asks
        // for the file at once.
        files.Answer("/tmp/选择的.txt");
        Quarne::DfExTextDlg dlg;
        dlg.m_nDirection = direction;
        QString caption, wholeText, shownFile;
        // Each flag starts with the opposite of the expected value, so steps that did not run
        // cannot pass the checks.
        bool otherEnabled = true, widthEnabledAfterFixed = false, otherEnabledAfterOther = false;
        RunSmall(dlg, [&](QDialog* d) {
            caption = d->windowTitle();
            wholeText = Control<QCheckBox>(d, "1249")->text();
            otherEnabled = Control<QLineEdit>(d, "1008")->isEnabled();
            Click(d, "1018");
            otherEnabledAfterOther = Control<QLineEdit>(d, "1008")->isEnabled();
            Click(d, "1019");
            // Choosing fixed width has to enable the width and also disable the symbol field that
            // the click on 1018 enabled just before.
            widthEnabledAfterFixed = Control<QLineEdit>(d, "1009")->isEnabled() && !Control<QLineEdit>(d, "1008")->isEnabled();
            Click(d, "1148");
            shownFile = Control<QLineEdit>(d, "1047")->text();
        });
        EXPECT_EQ(direction ? QStringLiteral("输出文本文件") : QStringLiteral("引入文本文件"), caption);
        EXPECT_EQ(direction ? QStringLiteral("导出整张表") : QStringLiteral("引入到整张表"), wholeText);
        EXPECT_FALSE(otherEnabled);
        EXPECT_TRUE(otherEnabledAfterOther);
        EXPECT_TRUE(widthEnabledAfterFixed);
        EXPECT_EQ(QStringLiteral("/tmp/选择的.txt"), shownFile);
        ASSERT_EQ(1u, files.Requests().size());
        EXPECT_EQ(direction == 0, files.Requests()[0].open);
        EXPECT_EQ("TXT", files.Requests()[0].defaultExt);
        EXPECT_EQ("文本文件(*.TXT)|*.TXT|所有文件(*.*)|*.*||", files.Requests()[0].filter);
        EXPECT_EQ("", files.Requests()[0].initialDir);  // the home folder
    }
}

TEST(SmallTableDialogs, HeightsAndCountsAreCheckedAgainstTheirRanges)
{
    struct WidthCase {
        const char* typed;
        int answer;
        unsigned value;
    };
    // 0 and 1001 lie just outside the range and 1000 is its top. On a refusal the field must still
    // hold the 20 set beforehand, which is why those rows expect 20 and not the typed number.
    for (const WidthCase& c : std::vector<WidthCase>{{"0", IDCANCEL, 20}, {"1001", IDCANCEL, 20}, {"abc", IDCANCEL, 20},
                                                     {"150", IDOK, 150}, {"1000", IDOK, 1000}}) {
        Quarne::DfWidthDlg dlg;
        dlg.m_nValue = 20;
        QString preset;
        const SmallRun run = RunSmall(dlg, [&](QDialog* d) {
            preset = Control<QLineEdit>(d, "1022")->text();
            Type(d, "1022", c.typed);
            Click(d, "1");
        });
        EXPECT_EQ(QStringLiteral("20"), preset);
        EXPECT_EQ(c.answer, run.answer) << c.typed;
        EXPECT_EQ(c.value, dlg.m_nValue) << c.typed;
        EXPECT_EQ(c.answer == IDOK ? std::vector<std::string>{} : std::vector<std::string>{kRange1To1000},
                  run.messages)
            << c.typed;
    }

    struct CountCase {
        const char* typed;
        bool after;
        int answer;
    };
    // 100001 is one above the limit and 100000 exactly on it. The typed number in 1022 has this
    // range of its own, apart from the spin box 1029, whose maximum is 100.
    for (const CountCase& c : std::vector<CountCase>{{"0", false, IDCANCEL}, {"100001", false, IDCANCEL},
                                                     {"3", true, IDOK}, {"100000", false, IDOK}}) {
        Quarne::CDlgInputNumber dlg;
        dlg.m_strLabel = "插入列数:";
        dlg.m_strCheck = "在当前列后插入";
        QString label, check;
        int spinTop = 0;
        const SmallRun run = RunSmall(dlg, [&](QDialog* d) {
            label = Control<QLabel>(d, "1137")->text();
            check = Control<QCheckBox>(d, "1008")->text();
            spinTop = Control<QSpinBox>(d, "1029")->maximum();
            Type(d, "1022", c.typed);
            Control<QCheckBox>(d, "1008")->setChecked(c.after);
            Click(d, "1");
        });
        EXPECT_EQ(QStringLiteral("插入列数:"), label);
        EXPECT_EQ(QStringLiteral("在当前列后插入"), check);
        EXPECT_EQ(100, spinTop);
        EXPECT_EQ(c.answer, run.answer) << c.typed;
        // The refused rows compare only the message; count and check box are read back after OK
        // alone.
        if (c.answer == IDOK) {
            EXPECT_EQ(std::stoi(c.typed), dlg.m_nCount);
            EXPECT_EQ(c.after ? 1 : 0, dlg.m_nInsertAfter);
        } else {
            EXPECT_EQ(std::vector<std::string>{"请输入一个介于1到100000之间的整数"}, run.messages);
        }
    }
}

TEST(SmallTableDialogs, NewDatabaseNamesAreLegalAndNewIgnoringCase)
{
    struct NameCase {
        std::vector<std::string> existing;
        const char* typed;
        int answer;
        const char* message;  // null: none
    };
    // 新数据库 is refused with its own message when it is among the existing names, and accepted when
    // it is not. DEMO meets demo without regard to case, and " DEMO " only after trimming.
    const std::vector<NameCase> cases = {
        {{"新数据库", "B"}, "新数据库", IDCANCEL, " 该名称为系统保留名称。\n\n 请重新命名!"},
        {{"A", "B"}, "新数据库", IDOK, nullptr},
        {{"DEMO"}, "demo", IDCANCEL, " 已经有这个数据库。\n\n 请重新命名!"},
        {{"DEMO"}, " DEMO ", IDCANCEL, " 已经有这个数据库。\n\n 请重新命名!"},
        {{"DEMO"}, "演示二", IDOK, nullptr},
        {{}, "a/b", IDCANCEL, ""},
        {{}, "..", IDCANCEL, ""},
        {{}, "  ", IDCANCEL, " 数据库名不能为空！"},
    };
    for (const NameCase& c : cases) {
        Quarne::DfFhDBDlg dlg;
        dlg.m_existing = c.existing;
        const SmallRun run = RunSmall(dlg, [&](QDialog* d) {
            Type(d, "1035", c.typed);
            Click(d, "1");
        });
        EXPECT_EQ(c.answer, run.answer) << c.typed;
        if (!c.message) {
            EXPECT_TRUE(run.messages.empty()) << c.typed;
        } else {
            ASSERT_EQ(1u, run.messages.size()) << c.typed;
            // Three kinds of expectation: null wants no message, a text wants exactly that one,
            // and an empty text wants one message whose wording is left open, as for "a/b" and
            // "..".
            if (*c.message) {
                EXPECT_EQ(c.message, run.messages[0]);
            }
        }
    }
}

TEST(SmallTableDialogs, TaskLoadTakesADriveASourceAndATarget)
{
    ZkTest::TempDir dir;
    const std::string mounts = (dir.path / "mounts").string();
    // The temporary stream is closed at the end of this statement, so the lines are on disk before
    // ListDrives reads them.
    std::ofstream(mounts) << "proc /proc proc rw 0 0\n/dev/sdb1 /media/zk/U\\040盘 vfat rw 0 0\n"
                             "/dev/sdc1 /run/media/zk/CD cdfs ro 0 0\n/dev/sda2 /mediaX ext4 rw 0 0\n"
                             "/dev/sda3 /media ext4 rw 0 0\n";
    // Root and the home folder come first, then the mounts below /media/ and /run/media/ in file
    // order. The octal \040 of the mount table is read as a space, giving "U 盘". /mediaX only
    // shares the first letters and /media is the parent folder itself, so neither is listed.
    EXPECT_EQ((std::vector<std::string>{"/", QDir::homePath().toStdString(), "/media/zk/U 盘", "/run/media/zk/CD"}),
              Quarne::DfDlgTaskLoad::ListDrives(mounts));

    struct LoadCase {
        int mode;
        const char* caption;
        const char* sourceLabel;
        const char* filter;
    };
    // The mode changes caption, source label and file filter; the checks and their order are the
    // same for the three modes.
    for (const LoadCase& c : std::vector<LoadCase>{
             {0, "装入任务参数", "分户任务参数文件:", "任务参数文件(*.fpar)|*.fpar||"},
             {2, "任务恢复", "任务备份文件:", "任务备份文件(*.abk)|*.abk||"},
             {3, "分户任务 1.0 版转换为 2.0 版", "1.0 版分户任务文件:", "分户任务 1.0 版文件(*.kvt)|*.kvt||"}}) {
        RecordingFileDialog files;
        files.Answer("/tmp/任务.bak");
        Quarne::DfDlgTaskLoad dlg;
        dlg.m_nMode = c.mode;
        QString caption, label, target;
        std::vector<std::string> refusals;
        // One run passes through both refusals before it succeeds: OK without a source, then OK
        // with a source but a blank target, then OK with both. This works because a refused OK
        // keeps the dialog open, and it fixes the order of the two messages compared below.
        const SmallRun run = RunSmall(dlg, [&](QDialog* d) {
            caption = d->windowTitle();
            label = Control<QLabel>(d, "1120")->text();
            target = Control<QLineEdit>(d, "1021")->text();
            Click(d, "1");  // no source file yet
            Type(d, "1021", "  ");
            Click(d, "1023");
            Click(d, "1");  // no target folder
            Type(d, "1021", " /tmp/目标 ");
            Click(d, "1");
        });
        EXPECT_EQ(QString::fromUtf8(c.caption), caption);
        EXPECT_EQ(QString::fromUtf8(c.sourceLabel), label);
        EXPECT_EQ(QDir::homePath(), target);
        EXPECT_EQ((std::vector<std::string>{"请先选择一个分户任务文件!", "目标路径不能为空!"}), run.messages);
        EXPECT_EQ(IDOK, run.answer);
        // The blanks typed around the path are trimmed. The source is taken as the file dialog
        // gave it, even though .bak matches none of the filters.
        EXPECT_EQ("/tmp/目标", dlg.m_strTargetDir);
        EXPECT_EQ("/tmp/任务.bak", dlg.m_strSourceFile);
        ASSERT_EQ(1u, files.Requests().size());
        EXPECT_EQ(c.filter, files.Requests()[0].filter);
        EXPECT_EQ("/", files.Requests()[0].initialDir);
    }
}

TEST(SmallTableDialogs, TextImportChoosesAFloatTemplateRowAndAStartLine)
{
    CTable table(new ZelkorTable::StyleManager(), "T03", "职工明细表");
    table.OnNewTable(8, 3, 0, 0);
    Quarne::CDlgImportTxt none;
    none.m_pTable = &table;
    // No row is marked as a template yet, so there is nothing to choose and OK is refused.
    const SmallRun empty = RunSmall(none, [](QDialog* d) { Click(d, "1"); });
    EXPECT_EQ(IDCANCEL, empty.answer);
    EXPECT_EQ(std::vector<std::string>{"没有选择浮动模板行!"}, empty.messages);

    // Rows are counted from 0 here but shown from 1: rows 2 and 6 appear as ~3 and ~7.
    table.GetRowArray().ElementAt(2).SetAttribute(ZmRC::RC_FLOAT_TEMPL, true);
    table.GetRowArray().ElementAt(6).SetAttribute(ZmRC::RC_FLOAT_TEMPL, true);
    struct ImportCase {
        int item;
        const char* start;
        int answer;
        std::vector<std::string> messages;
    };
    // Choosing item 1 (~7) must store row 6, the index in the table and not the position in the
    // list. The start line has two refusals: 0 is called a wrong start line, while 101 gets the
    // range message.
    for (const ImportCase& c : std::vector<ImportCase>{{1, "5", IDOK, {}},
                                                       {0, "0", IDCANCEL, {"开始行错误"}},
                                                       {0, "101", IDCANCEL, {"请输入一个介于1到100之间的整数"}}}) {
        Quarne::CDlgImportTxt dlg;
        dlg.m_pTable = &table;
        QStringList items;
        const SmallRun run = RunSmall(dlg, [&](QDialog* d) {
            auto* rows = Control<QComboBox>(d, "1482");
            for (int i = 0; i < rows->count(); ++i)
                items << rows->itemText(i);
            rows->setCurrentIndex(c.item);
            Type(d, "1903", c.start);
            Click(d, "1");
        });
        EXPECT_EQ((QStringList{"~3", "~7"}), items);
        EXPECT_EQ(c.answer, run.answer) << c.start;
        EXPECT_EQ(c.messages, run.messages) << c.start;
        if (c.answer == IDOK) {
            EXPECT_EQ(5, dlg.m_nStartLine);
            EXPECT_EQ(6, dlg.m_nTemplateRow);
        }
    }
}

TEST(SmallTableDialogs, InfoShowsItsTextAndStreamsReportShortWrites)
{
    Quarne::CDlgInfo info;
    info.m_strText = "节点 100009 的合计不等于下级之和\n第二行";
    info.m_strCaption = "节点检查";
    QString caption, text;
    bool readOnly = false;
    const SmallRun run = RunSmall(info, [&](QDialog* d) {
        caption = d->windowTitle();
        text = Control<QTextEdit>(d, "1429")->toPlainText();
        readOnly = Control<QTextEdit>(d, "1429")->isReadOnly();
        // Button 2 is the cancel button, so reading the text and closing it answers IDCANCEL.
        Click(d, "2");
    });
    EXPECT_EQ(IDCANCEL, run.answer);
    EXPECT_EQ(QStringLiteral("节点检查"), caption);
    EXPECT_EQ(QStringLiteral("节点 100009 的合计不等于下级之和\n第二行"), text);
    EXPECT_TRUE(readOnly);

    ZkTest::TempDir dir;
    const std::string path = (dir.path / "stream.rtf").string();
    const unsigned char bytes[] = "{\\rtf1 abc}";
    // Starts at -1, a value no transfer gives, so a callback that leaves the count unset is
    // noticed.
    long count = -1;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    // The cookie is the FILE pointer as an integer, and 0 means success. The array has 12 bytes
    // with its ending zero; 11 are written, the text alone.
    EXPECT_EQ(0u, Quarne::WriteFileStreamCallback(reinterpret_cast<std::uintptr_t>(out), bytes, 11, &count));
    EXPECT_EQ(11, count);
    // Closing flushes the buffer; before that the file opened for reading could still be empty.
    std::fclose(out);
    unsigned char back[32] = {};
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    // Asks for 32 bytes and gets the 11 there are: reaching the end of the file is no error, and
    // the count tells how much came.
    EXPECT_EQ(0u, Quarne::ReadFileStreamCallback(reinterpret_cast<std::uintptr_t>(in), back, sizeof back, &count));
    EXPECT_EQ(11, count);
    EXPECT_EQ(0, std::memcmp(bytes, back, 11));
    std::fclose(in);

    // A file that takes nothing: the write says so, and how little it wrote.
    std::FILE* full = std::fopen("/dev/full", "wb");
    // /dev/full is a Linux device that refuses writes for lack of space; where it cannot be opened
    // this part is skipped.
    if (full) {
        // Without a buffer the write fails inside the callback; with one, the 11 bytes would be
        // taken and the failure would show only at fclose.
        std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_NE(0u, Quarne::WriteFileStreamCallback(reinterpret_cast<std::uintptr_t>(full), bytes, 11, &count));
        EXPECT_EQ(0, count);
        std::fclose(full);
    }
}

}  // namespace
