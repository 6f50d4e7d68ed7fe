// The demo task's TB exchange settings: the unit code field of the code
// list, the TB tables 资产负债表 (A) and 利润表 (B) with the three branches
// for both TB exports, the header field maps, and the scramble constants of
// the settings folder, which are test values of no TB installation.

#include <filesystem>
#include <memory>
#include <string>

#include "client/demo/DemoTask.h"
#include "common/config/Config.h"
#include "platform/fs/AtomicFile.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"

namespace QuarneDemo {
namespace {

namespace fs = std::filesystem;

// Stores the text when the caller gave a place for it and returns false either way, so a failing
// step can end in one expression of the form "done || DemoTbFail(...)".
bool DemoTbFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// Writes the entries as a new settings file when the file is missing.
bool WriteDemoTbFile(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
                     std::string* error)
{
    // A file that is there stays as it is, whatever its entries say, so settings changed by hand
    // survive a second run.
    if (fs::exists(path))
        return true;
    Config file;
    file.Attach(path.string().c_str());
    for (const auto& [key, value] : entries)
        file.SetString(key, value.c_str());
    return file.Save() || DemoTbFail(error, "cannot write " + path.string());
}

}  // namespace

// Takes the period from demo.kvt and the unit code field from demo.atk in the folder, then writes
// four settings files. Each step leaves alone what it finds, so a run that stopped halfway can be
// repeated.
bool MakeDemoTbFiles(const std::string& folder, std::string* error)
{
    const fs::path dir(folder);
    DfCodeDef codes;
    codes.Load((dir / "demo.atk").string().c_str());
    if (codes.GetNewFieldName().empty()) {
        codes.SetNewDesc("DWDM");
        if (!codes.Save((dir / "demo.atk").string().c_str()))
            return DemoTbFail(error, "cannot write demo.atk");
    }
    DfFhTaskInfo task;
    task.init((dir / "demo.kvt").string().c_str());
    std::unique_ptr<CTaskTimeManager> periods = task.getTaskTimeManager();
    // Without a time manager or a current period the period text stays empty, and zvtbtask then
    // carries the title alone.
    std::unique_ptr<CTaskTime> current = periods ? periods->getCurTaskTime() : nullptr;
    const std::string period = current ? current->getDesription() : std::string();
    const fs::path saved = dir / "TB数据";
    std::error_code ec;
    fs::create_directories(saved, ec);
    // Each bm is the unit's id without its last character, 110000 giving 11000, and so has the
    // five characters that Z1.L states below. In zvtbtask the doubled backslashes put \r\n into
    // the string as four characters, not as a line break.
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"A.name", "资产负债表"}, {"A.id", "T01"},
        {"B.name", "利润表"},     {"B.id", "T02"},
        {"unit1.id", "110000"},   {"unit1.bm", "11000"}, {"unit1.name", "第一分公司"},
        {"unit2.id", "120000"},   {"unit2.bm", "12000"}, {"unit2.name", "第二分公司"},
        {"unit3.id", "130000"},   {"unit3.bm", "13000"}, {"unit3.name", "第三分公司"},
        {"path", saved.string()}, {"zvtbtask", "演示报表\\r\\n" + period}};
    // The chain stops at the first file that fails, whose path is then in the error text; files
    // written before it stay.
    return WriteDemoTbFile(dir / "tbconfig.properties", settings, error) &&
           WriteDemoTbFile(dir / "tbfconfig.properties", settings, error) &&
           WriteDemoTbFile(dir / "tbfh.properties", {{"Z1", "DWDM"}, {"Z1.L", "5"}, {"Z2", "DWMC"}, {"Z2.L", "40"}},
                           error) &&
           WriteDemoTbFile(dir / "tbfhconfig.properties",
                           {{"Z1", "DM"}, {"Z1.L", "5"}, {"Z1.LN", "DWDM"}, {"Z2", "MC"}, {"Z2.L", "40"},
                            {"Z2.LN", "DWMC"}},
                           error);
}

// Config serves only to look the constant up. The new lines are appended to the raw bytes, so the
// file's other lines keep their order and comments.
bool AddDemoTbConstants(const std::string& settingsFolder, std::string* error)
{
    const std::string path = settingsFolder + "/global.properties";
    Config global;
    global.Attach(path.c_str());
    if (!global.GetString("tb.scramble.base", "").empty())
        return true;
    std::string bytes;
    (void)AtomicFile::ReadBytes(path, bytes);
    // Without this a last line such as "a=1" would run into the comment appended next.
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += "\r\n";
    bytes += "# TB scramble constants: test values of this demo, they belong to no TB installation.\r\n"
             "tb.scramble.base=12345600\r\ntb.scramble.start=4\r\ntb.scramble.rotation=40\r\n"
             "tb.scramble.step=40\r\n";
    return AtomicFile::SaveBytes(path, bytes) || DemoTbFail(error, "cannot write " + path);
}

}  // namespace QuarneDemo
