// An asset table saved as a workbook, against another spreadsheet program:
// LibreOffice, headless, with a profile folder of its own, converts it to
// CSV and must show our texts, the hidden column left empty.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "asset/commonlib/grid/TableToSave.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/tests/DesktopProgramSupport.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

extern char** environ;

namespace {

// The office suite's profile of this program: made by the first start,
// which is the slow one, and used by the later ones.
const ZkTest::TempDir& AssetOfficeProfile()
{
    static const ZkTest::TempDir profile;
    return profile;
}

// Runs soffice with the arguments (no shell); its exit status.
int RunAssetOffice(std::vector<std::string> args)
{
    args.insert(args.begin(), {"soffice", "-env:UserInstallation=file://" + AssetOfficeProfile().path.string(),
                               "--headless", "--norestore", "--nologo"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "soffice", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::vector<std::string>> ReadAssetCsv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// A number's format pads it on the right.
std::vector<std::string> AssetTrimmed(std::vector<std::string> fields)
{
    for (std::string& field : fields)
        while (!field.empty() && (field.back() == ' ' || field.back() == '\r'))
            field.pop_back();
    return fields;
}

TEST(AssetSavePeer, LibreOfficeReadsTheSavedCards)
{
    static int argc = 1;
    static char name[] = "tessilon_peer_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ZkTest::TempDir dir;
    ZkTest::TempDir trash;
    // The old file goes to a trash of the test's; the desktop has a program
    // for workbooks, so the export offers to open the file.
    UiQtTest::DesktopPrograms programs(trash.path.string());
    programs.Register(UiQtTest::DesktopPrograms::kWorkbook);

    CTable table(new ZelkorTable::StyleManager, "T1", "设备卡片");
    table.OnNewTable(3, 4, 0, 0);
    const char* cells[3][4] = {{"设备编号", "设备名称", "备注", "原值"},
                               {"SB0001", "台式计算机", "隐", "6000.00"},
                               {"SB0002", "彩色超声诊断仪", "隐", "380000.00"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            table.SetCellValue(row, col, cells[row][col]);
    table.SetColHidden(2, true);

    RecordingMessageSink messages;
    messages.Answer(IDNO);
    std::vector<CTable*> tables{&table};
    Tessilon::TableToSave saver;
    const std::string book = dir / "设备卡片.xlsx";
    ASSERT_EQ(saver.SaveExcel(book, tables), 1);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"导出Excel文件完毕!是否用Microsoft Excel打开该文件"});

    ASSERT_EQ(RunAssetOffice({"--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                              "--outdir", dir.path.string(), book}),
              0);
    const auto rows = ReadAssetCsv(dir / "设备卡片-设备卡片.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(AssetTrimmed(rows[0]), (std::vector<std::string>{"设备编号", "设备名称", "", "原值"}));
    EXPECT_EQ(AssetTrimmed(rows[1]), (std::vector<std::string>{"SB0001", "台式计算机", "", "6000.00"}));
    EXPECT_EQ(AssetTrimmed(rows[2]), (std::vector<std::string>{"SB0002", "彩色超声诊断仪", "", "380000.00"}));
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
