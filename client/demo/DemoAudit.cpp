// The demo task's audit against last year's task and its workbook export:
// the audit "与上年任务核对" in "ZVDataConvert.properties" with its mapping
// "hdzh.dbf" (this year's 年初资产合计 against last year's 上年期末资产合计),
// and "excelconfig.properties" naming the template "上报模板.xlsx", whose
// sheet 资产情况 names a unit's name, assets and profit.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <xlsxwriter.h>

#include "client/demo/DemoTask.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace QuarneDemo {
namespace {

// Returns false in every case, so a caller can report and fail in one return expression. A null
// error pointer drops the text.
bool DemoAuditFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// Appends the "key=value" lines whose key the GBK settings file lacks.
bool DemoAddSettingLines(const std::string& path, const std::vector<std::pair<std::string, std::string>>& lines,
                         std::string* error)
{
    std::string bytes;
    std::error_code ec;
    // A missing file is no failure: the bytes stay empty and all the lines are then appended. Only
    // an existing file that cannot be read stops the work.
    if (std::filesystem::exists(path, ec) && !AtomicFile::ReadBytes(path, bytes))
        return DemoAuditFail(error, "cannot read " + path);
    std::string text = Text::GbkToUtf8(bytes);
    const std::string before = text;
    for (const auto& [key, value] : lines) {
        // The newline put before the text lets a key on the first line match too, and the one
        // before the key demands a line start: "x.referfilename=" does not count as
        // "referfilename".
        if (("\n" + text).find("\n" + key + "=") != std::string::npos)
            continue;
        // Without this a last line lacking its newline would run together with the new key.
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
        text += key + "=" + value + "\r\n";
    }
    // When no key was missing, the file is not written at all.
    return text == before || AtomicFile::SaveBytes(path, Text::Utf8ToGbk(text), error);
}

// Builds the workbook under a temporary name and renames it once complete, because the existence
// test would take a half-written template for a finished one on the next run.
bool DemoWriteTemplate(const std::string& path, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return true;
    const std::string temp = path + ".tmp";
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book)
        return DemoAuditFail(error, "cannot write " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "资产情况");
    const char* cells[][2] = {{"单位名称", "#FM.DWMC"}, {"资产合计", "#T01.B4"}, {"利润总额", "#T02.B4"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            worksheet_write_string(sheet, row, column, cells[row][column], nullptr);
    // Row 0, column 3 is the cell D1. This text has no leading "#", unlike the entries in column
    // B.
    worksheet_write_string(sheet, 0, 3, "T01.B4", nullptr);
    // The library writes the file on closing, so write errors show up here and the partial
    // temporary file is removed.
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::filesystem::remove(temp, ec);
        return DemoAuditFail(error, "cannot write " + path);
    }
    std::filesystem::rename(temp, path, ec);
    return !ec || DemoAuditFail(error, "cannot write " + path + ": " + ec.message());
}

}  // namespace

bool MakeDemoAuditFiles(const std::string& folder, std::string* error)
{
    const std::vector<std::pair<const char*, int>> fields{{"KIND", 20},   {"TARGET", 20}, {"SOURCE", 60},
                                                          {"DICT", 20},   {"MODE", 20},   {"CHECKDICT", 20},
                                                          {"TARGETNAME", 40}, {"SOURCENAME", 40}};
    // Values are stored by position, so each row needs its eight entries in the order of the field
    // list above. The one field row pairs A4 of this year's T01 with B4 of last year's.
    const std::vector<std::vector<std::string>> hdzh{
        {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "T01", "T01", "", "", "", "资产负债表", "上年资产负债表"},
        {"SYS_FIELD_BEGIN", "", "", "", "", "", "", ""},
        {"", "A4", "B4", "", "", "", "年初资产合计", "上年期末资产合计"},
        {"SYS_FIELD_END", "", "", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", "", "", ""},
    };
    // The chain stops at the first step that fails. Each step leaves what it finds in place, so a
    // repeated call adds only what is still missing.
    return DemoAddSettingLines(folder + "/ZVDataConvert.properties",
                               {{"与上年任务核对.referfilename", "hdzh"}, {"与上年任务核对.logfilename", "核对日志.txt"}},
                               error) &&
           MakeDemoCharTable(folder + "/hdzh.dbf", fields, hdzh, error) &&
           DemoAddSettingLines(folder + "/excelconfig.properties", {{"referfilename", "上报模板"}}, error) &&
           DemoWriteTemplate(folder + "/上报模板.xlsx", error);
}

}  // namespace QuarneDemo
