// The demo task's conversion files: "ZVDataConvert.properties" with the two
// conversions the plug-ins run, the mapping files "demozh.dbf" (last year's
// closing figures become this year's opening ones) and "drlr.dbf" (a plain
// DBF of income figures into 利润表), and the translation dictionary
// "单位名称" of demozh (the branch 三分公司 was renamed 第三分公司).

#include <filesystem>
#include <string>
#include <vector>

#include "client/demo/DemoTask.h"
#include "dbf/DbaseFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace QuarneDemo {
namespace {

using DemoRows = std::vector<std::vector<std::string>>;

// Gives false every time, for use directly in a return statement; the text is dropped when the
// caller passed no error string.
bool DemoConversionFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// A plain dBASE table of character fields, made only when missing.
bool DemoConversionTable(const std::string& path, const std::vector<std::pair<const char*, int>>& fields,
                         const DemoRows& rows, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return true;
    {
        // The block ends the maker's life before the same path is opened again to take the rows.
        DfDbaseFile maker(path);
        // The width is passed as one byte, so a field can be at most 255 characters wide.
        for (const auto& [name, width] : fields)
            maker.AddField(name, 'C', static_cast<unsigned char>(width), 0);
        if (maker.Save(0x03) != 1)
            return DemoConversionFail(error, "cannot write " + path + ": " + maker.GetLastError());
    }
    DfDbaseFile file;
    if (file.OpenDBF(path) != 1)
        return DemoConversionFail(error, "cannot open " + path + ": " + file.GetLastError());
    for (const auto& row : rows) {
        // The record is added first and its fields are then set by position, so a row must follow
        // the order of the field list.
        if (file.AddByBuffer() != 1)
            return DemoConversionFail(error, "cannot write " + path + ": " + file.GetLastError());
        for (std::size_t i = 0; i < row.size(); ++i)
            file.SetFieldValue(static_cast<int>(i), row[i]);
    }
    // The result is kept until after the close, so the file is closed whether or not the flush
    // succeeded.
    bool flushed = file.Flush() == 1;
    file.CloseDBF();
    return flushed || DemoConversionFail(error, "cannot write " + path);
}

const std::vector<std::pair<const char*, int>> kMappingFields{
    {"KIND", 20}, {"TARGET", 20}, {"SOURCE", 60}, {"DICT", 20}, {"MODE", 20}, {"CHECKDICT", 20}};

}  // namespace

// An existing settings file is kept whole, even if it lacks these keys. MakeDemoAuditFiles creates
// the same file when it is missing, so for a new folder this function has to run first, or the two
// conversions are never entered.
bool MakeDemoConversionFiles(const std::string& folder, std::string* error)
{
    const std::string settings = folder + "/ZVDataConvert.properties";
    std::error_code ec;
    if (!std::filesystem::exists(settings, ec)) {
        const std::string text =
            "上年期末数转入.referfilename=demozh\r\n"
            "上年期末数转入.logfilename=转换日志.txt\r\n"
            "导入利润表DBF.referfilename=drlr\r\n"
            "导入利润表DBF.logfilename=导入日志.txt\r\n";
        if (!AtomicFile::SaveBytes(settings, Text::Utf8ToGbk(text), error))
            return false;
    }
    // Marker rows in KIND open and close the table and field blocks; rows with an empty KIND pair
    // a target with a source. T01 takes A1 to A4 from B1 to B4, and DWMC names the dictionary
    // "单位名称" in its DICT column.
    const DemoRows demozh{
        {"SYS_FMID", "FM", "FM", "", "", ""},
        {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
        {"SYS_TABLE_BEGIN", "FM", "FM", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", ""},
        {"", "DWMC", "DWMC", "单位名称", "", ""},
        {"", "SJDM", "SJDM", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "T01", "T01", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", ""},
        {"", "A1", "B1", "", "", ""},
        {"", "A2", "B2", "", "", ""},
        {"", "A3", "B3", "", "", ""},
        {"", "A4", "B4", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", ""},
    };
    // The sources are the table LR and its columns as MakeDemoImportFolder makes them: the row of
    // 110000 holds 210, 160 and 50, which are named here for B2, B3 and B4.
    const DemoRows drlr{
        {"SYS_MAINCODE", "P_MAINCODE", "DWDM", "", "", ""},
        {"SYS_TABLE_BEGIN", "T02", "LR", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", ""},
        {"", "B2", "YYSR", "", "", ""},
        {"", "B3", "YYCB", "", "", ""},
        {"", "B4", "LRZE", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", ""},
    };
    const std::vector<std::pair<const char*, int>> dictFields{{"ID", 10}, {"CODE", 20}, {"NAME", 40}};
    // The ".dic" row gives the dictionary its ID, 1, and the ".dat" row carries the same ID with
    // the old name as CODE and the new one as NAME. The name in the ".dic" must equal the DICT
    // entry in demozh.
    return DemoConversionTable(folder + "/demozh.dbf", kMappingFields, demozh, error) &&
           DemoConversionTable(folder + "/drlr.dbf", kMappingFields, drlr, error) &&
           DemoConversionTable(folder + "/demozh.dic", dictFields, {{"1", "", "单位名称"}}, error) &&
           DemoConversionTable(folder + "/demozh.dat", dictFields, {{"1", "三分公司", "第三分公司"}}, error);
}

bool MakeDemoImportFolder(const std::string& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested and not the return value, which is also false when the folder
    // already exists.
    if (ec)
        return DemoConversionFail(error, "cannot make " + folder + ": " + ec.message());
    // The codes are the six-character keys of the demo database, code and type joined: 10000 with
    // type 9 gives 100009. The group has no superior.
    const DemoRows units{{"100009", "演示集团", ""},
                         {"110000", "第一分公司", "100009"},
                         {"120000", "第二分公司", "100009"},
                         {"130000", "第三分公司", "100009"}};
    return DemoConversionTable(folder + "/DW.dbf", {{"DWDM", 6}, {"DWMC", 40}, {"SJDM", 6}}, units, error) &&
           DemoConversionTable(folder + "/LR.dbf", {{"DWDM", 6}, {"YYSR", 20}, {"YYCB", 20}, {"LRZE", 20}},
                               {{"110000", "210", "160", "50"}}, error);
}

}  // namespace QuarneDemo

namespace QuarneDemo {

// Opens the file-local table maker to the other demo files; MakeDemoAuditFiles builds its mapping
// with it. A table that already exists counts as success and keeps its rows.
bool MakeDemoCharTable(const std::string& path, const std::vector<std::pair<const char*, int>>& fields,
                       const std::vector<std::vector<std::string>>& rows, std::string* error)
{
    return DemoConversionTable(path, fields, rows, error);
}

}  // namespace QuarneDemo
