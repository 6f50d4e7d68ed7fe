// The upload-format files of the demo task, in its folder "JIO": the
// settings "config.properties" of the vendor task 演示久其任务, the check
// table "jiocheck.tab" (the standard reflected CRC-32 table), the vendor's
// task information "TASKINFO.INI", its empty tables "JQ/B01.DBF" and
// "JQ/B03_F1.DBF", and the mapping "jqzh.dbf" from the demo's cover,
// balance sheet, income statement and staff rows into them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "client/demo/DemoTask.h"
#include "dbf/DbaseFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace QuarneDemo {
namespace {

// Always false, which lets it end an "ok || fail" expression; the error string is optional.
bool DemoJioFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// One column of a table; decimals has a use only for type 'N', and the 'C' columns here pass 0.
struct DemoJioField {
    const char* name;
    char type;
    int length;
    int decimals;
};

// A plain dBASE table, made only when missing.
bool DemoJioTable(const std::string& path, const std::vector<DemoJioField>& fields,
                  const std::vector<std::vector<std::string>>& rows, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return true;
    {
        DfDbaseFile maker(path);
        for (const DemoJioField& f : fields)
            maker.AddField(f.name, f.type, static_cast<unsigned char>(f.length), static_cast<unsigned char>(f.decimals));
        if (maker.Save(0x03) != 1)
            return DemoJioFail(error, "cannot write " + path + ": " + maker.GetLastError());
    }
    // For an empty table the saved structure is already the whole result.
    if (rows.empty())
        return true;
    DfDbaseFile file;
    if (file.OpenDBF(path) != 1)
        return DemoJioFail(error, "cannot open " + path + ": " + file.GetLastError());
    for (const auto& row : rows) {
        if (file.AddByBuffer() != 1)
            return DemoJioFail(error, "cannot write " + path);
        // Values go in by position, so a mapping row must follow the order of mappingFields.
        for (std::size_t i = 0; i < row.size(); ++i)
            file.SetFieldValue(static_cast<int>(i), row[i]);
    }
    const bool flushed = file.Flush() == 1;
    file.CloseDBF();
    return flushed || DemoJioFail(error, "cannot write " + path);
}

// An existing file is success and stays as it is; otherwise the UTF-8 text is stored as GBK.
bool DemoJioText(const std::string& path, const std::string& text, std::string* error)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) || AtomicFile::SaveBytes(path, Text::Utf8ToGbk(text), error);
}

// Yields 256 entries of four bytes, 1024 bytes in all. Each entry is its index put through eight
// shift steps: 128 is shifted down to 1 in seven, and the eighth gives 0xEDB88320.
std::string DemoCrcTable()
{
    std::string bytes;
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        // Shifting writes the low byte first on any machine, so entry 128 is stored as 20 83 B8
        // ED.
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(c >> (8 * i));
    }
    return bytes;
}

}  // namespace

bool MakeDemoJioFiles(const std::string& folder, std::string* error)
{
    const std::string jio = folder + "/JIO";
    std::error_code ec;
    // Making the inner folder makes "JIO" as well, so everything written below finds its place.
    std::filesystem::create_directories(jio + "/JQ", ec);
    if (ec)
        return DemoJioFail(error, "cannot make " + jio + ": " + ec.message());
    // The names here must agree with the files written at the end of this function. Keys that
    // belong to one task start with its name from "tasklist", and the mapping is given as "jqzh"
    // without the extension of "jqzh.dbf".
    const std::string settings =
        "zvravmuth=上报久其数据(&J)\r\n"
        "tasklist=演示久其任务\r\n"
        "datafolder=Data\r\n"
        "docfolder=Doc\r\n"
        "演示久其任务.datapath=.\\JIO\\JQ\r\n"
        "演示久其任务.jqheadfile=.\\JIO\\TASKINFO.INI\r\n"
        "演示久其任务.referfilename=.\\JIO\\jqzh\r\n"
        "# The check trailer's values are the deployment's; these are the defaults.\r\n"
        "check.table=jiocheck.tab\r\n"
        "check.marker=0x314F494A\r\n"
        "check.constant=0\r\n"
        "check.seed=0xFFFFFFFF\r\n"
        "check.start=header\r\n";
    // TaskName repeats the name listed in the settings, so the two change together.
    const std::string taskInfo =
        "[TaskInfo]\r\n"
        "TaskName=演示久其任务\r\n"
        "TaskCode=DEMO\r\n"
        "Version=1\r\n";
    // The first block fills B01 from the cover but takes ZCHJ and LRZE from other tables by full
    // name, T01.B4 and T02.B4. The second takes XM and YGZ from the staff rows; B03_F1 has no
    // column for their XB. Each target named here must exist in the tables created below.
    const std::vector<std::vector<std::string>> mapping{
        {"SYS_FMID", "", "FM", "", "", ""},
        {"SYS_MAINCODE", "P_MAINCODE", "P_MAINCODE", "", "", ""},
        {"SYS_TABLE_BEGIN", "B01", "FM", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", ""},
        {"", "DWMC", "DWMC", "", "", ""},
        // A unit without a parent in the cover gets its 上级代码, the
        // period and "9"; the language reads no "P_" names, so the row
        // names the 上级代码 field.
        {"", "SYS_FJD", "SJDM", "", "", ""},
        {"", "ZCHJ", "T01.B4", "", "", ""},
        {"", "LRZE", "T02.B4", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", ""},
        {"SYS_TABLE_BEGIN", "B03_F1", "T03_Float2", "", "", ""},
        {"SYS_FIELD_BEGIN", "", "", "", "", ""},
        {"", "XM", "XM", "", "", ""},
        {"", "YGZ", "YGZ", "", "", ""},
        {"SYS_FIELD_END", "", "", "", "", ""},
        {"SYS_FIX_BEGIN", "", "", "", "", ""},
        {"", "B03", "1", "1", "", ""},
        {"SYS_FIX_END", "", "", "", "", ""},
        {"SYS_TABLE_END", "", "", "", "", ""},
    };
    const std::vector<DemoJioField> mappingFields{{"KIND", 'C', 20, 0}, {"TARGET", 'C', 20, 0},
                                                  {"SOURCE", 'C', 60, 0}, {"DICT", 'C', 20, 0},
                                                  {"MODE", 'C', 20, 0}, {"CHECKDICT", 'C', 20, 0}};
    std::error_code exists;
    // Tested separately because the check table is raw bytes: passing it through DemoJioText would
    // convert it to GBK and spoil the values.
    const bool haveTable = std::filesystem::exists(jio + "/jiocheck.tab", exists);
    // The steps run in order up to the first failure. B01 and B03_F1 are given no rows, so only
    // their structure is written.
    return DemoJioText(jio + "/config.properties", settings, error) &&
           (haveTable || AtomicFile::SaveBytes(jio + "/jiocheck.tab", DemoCrcTable(), error)) &&
           DemoJioText(jio + "/TASKINFO.INI", taskInfo, error) &&
           DemoJioTable(jio + "/JQ/B01.DBF",
                        {{"DWDM", 'C', 6, 0}, {"DWMC", 'C', 40, 0}, {"SYS_FJD", 'C', 10, 0},
                         {"ZCHJ", 'N', 16, 2}, {"LRZE", 'N', 16, 2}},
                        {}, error) &&
           DemoJioTable(jio + "/JQ/B03_F1.DBF", {{"DWDM", 'C', 6, 0}, {"XM", 'C', 20, 0}, {"YGZ", 'N', 16, 2}}, {},
                        error) &&
           DemoJioTable(jio + "/jqzh.dbf", mappingFields, mapping, error);
}

}  // namespace QuarneDemo
