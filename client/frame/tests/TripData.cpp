/*
 * Writes extra test data straight into a database folder's DBF tables and attachment files, and
 * finds the period folder to hold it. WidenTripData goes in order: the unit's T03 record, the
 * generated rows in T03_Float2, then three files under 附件. The first step that fails ends it with
 * a reason in error, and what was written before stays. Only the T03 record is looked up before it
 * is added, so call it once per folder.
 */
#include "client/frame/tests/TripData.h"

#include <fstream>
#include <vector>

#include "client/frame/tests/TripCompare.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"

namespace RoundTrip {
namespace {

struct StaffRow {
    std::string name;
    std::string sex;
    double pay;
};

// The staff rows: every seventh blank; the others cycle through names that
// fill the 20 bytes of XM (ten Chinese characters, or twenty ASCII ones),
// markup characters, GBK trail bytes 0x5C and 0x7C ("乗", "亅"), and pays
// at the edges of two places.
std::vector<StaffRow> WideRows()
{
    const char* const names[] = {"一二三四五六七八九十", "ABCDEFGHIJKLMNOPQRST", "<b>&amp;\"'</b>", "职工乙",
                                 "乗俓亅乗俓亅", "a b  c", "&#38;<![CDATA[x]]>"};
    const double pays[] = {0.01, -0.01, 99999999999.99, -99999999999.99, 1234567.89, 0.5, 100};
    std::vector<StaffRow> rows;
    for (int n = 0; n < kWideRows; ++n) {
        // With 300 rows the blank ones are n = 3, 10 and so on to 297, 43 in all. Seven is odd, so
        // a name that returns seven rows later has the other XB: row 0 has "2", row 7 has "1".
        if (n % 7 == 3)
            rows.push_back({"", "", 0});
        else
            rows.push_back({names[n % 7], n % 2 ? "1" : "2", pays[n % 7] + (n % 7 == 4 ? n : 0)});
    }
    return rows;
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps 0x0A and "\r\n" as given. A failed open or write leaves the stream failed,
    // so the one test after the flush reports either.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

std::string LatestPeriod(const std::filesystem::path& database)
{
    std::string latest;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(database, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names compare as text, so "202502" beats "202501"; with no folder that holds tables the
        // result is empty.
        if (it->is_directory() && !TablesIn(it->path()).empty() && name > latest)
            latest = name;
    }
    return latest;
}

bool WidenTripData(const std::filesystem::path& database, const std::string& period, std::string& error)
{
    const std::filesystem::path folder = database / period;
    const std::string unit = kWideUnit;
    {
        MnDatabase main;
        if (!main.Open(folder.string().c_str(), "T03"))
            return error = "T03: " + main.GetLastError(), false;
        if (!main.FindRec(unit.c_str())) {
            if (!main.AddRecord("", unit))
                return error = "T03: " + main.GetLastError(), false;
            main.SetKeyFields(unit);
            if (!main.Update())
                return error = "T03: " + main.GetLastError(), false;
        }
        if (!main.Close())
            return error = "T03: " + main.GetLastError(), false;
    }
    MnDatabase staff;
    if (!staff.Open(folder.string().c_str(), "T03_Float2"))
        return error = "T03_Float2: " + staff.GetLastError(), false;
    int n = 0;
    for (const StaffRow& row : WideRows()) {
        if (!staff.AddRecord("", unit))
            return error = "T03_Float2: " + staff.GetLastError(), false;
        // The key is the unit and a nine-digit row number counted from 1: the first row is
        // "120000000000001".
        staff.SetKeyFields(unit + Format("%09d", ++n));
        if (!staff.SetFieldValue(staff.GetFieldOrderFromName("XM"), row.name) ||
            !staff.SetFieldValue(staff.GetFieldOrderFromName("XB"), row.sex) ||
            !staff.SetFieldValue(staff.GetFieldOrderFromName("YGZ"), row.pay) || !staff.Update())
            return error = "T03_Float2 row " + std::to_string(n) + ": " + staff.GetLastError(), false;
    }
    if (!staff.Close())
        return error = "T03_Float2: " + staff.GetLastError(), false;

    const std::filesystem::path attachments = folder / "附件" / unit;
    std::error_code ec;
    std::filesystem::create_directories(attachments, ec);
    std::string bytes;
    // 1024 bytes, every byte value four times, so a copy that stops at 0x00 or converts line ends
    // shows up.
    for (int b = 0; b < 256 * 4; ++b)
        bytes += static_cast<char>(b % 256);
    if (ec || !WriteFileBytes(attachments / "数据.bin", bytes) || !WriteFileBytes(attachments / "空.txt", "") ||
        !WriteFileBytes(attachments / "资产负债表（附注）.txt", "附注：\r\n第二分公司\r\n"))
        return error = "cannot write the attachments of " + unit, false;
    return true;
}

}  // namespace RoundTrip
