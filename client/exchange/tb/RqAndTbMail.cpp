// The TB mail files: one small TB file per unit and table, packed, for the
// body of the TB mail.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "client/document/QuorbinDoc.h"
#include "client/exchange/tb/RqAndTb.h"
#include "client/exchange/tb/TbTaskData.h"
#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/tasktime/TaskTime.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace fs = std::filesystem;

// Writes the plain files into the temp folder, then packs each one in place and adds its path in
// GBK name order. After a failed pack, files may already hold some paths, so the return value
// decides.
bool RqAndTb::CollectMailFiles(std::vector<std::string>& files)
{
    files.clear();
    std::string savePath;
    if (!RunDialog(1, 1, savePath))
        return false;
    // The folder is emptied first because every regular file found in it afterwards is taken for
    // the mail.
    const std::string temp = m_pDocument->GetTempDir();
    (void)dfDeleteFiles(temp);
    if (!WriteUnitTableFiles(temp))
        return false;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec))
        if (entry.is_regular_file(ec))
            names.push_back(entry.path().filename().string());
    if (ec)
        return false;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Text::GbkCompare(a, b) < 0;
    });
    // One packing buffer serves all the files, which saves allocating it anew for each.
    std::string work;
    for (const std::string& name : names) {
        const std::string path = temp + "/" + name;
        if (!PackZeroRunsFile(path, work))
            return false;
        files.push_back(path);
    }
    return true;
}

// Writes, for each selected table and each unit with a record in it, a 96-byte header and then the
// grid as doubles, row by row. Tables without a DBF for the period and units without a record are
// skipped and do not count as failures.
bool RqAndTb::WriteUnitTableFiles(const std::string& folder)
{
    if (m_pDocument->GetCodeDef().GetNewFieldName().empty())
        return false;
    // Files are named by unit code, so two units of one code would
    // overwrite each other.
    std::set<std::string> codes;
    for (const std::string& code : m_unitCodes) {
        if (!codes.insert(code).second) {
            MessageBox(Format("单位代码%s重复，不能生成TB邮件文件", code.c_str()), {}, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    const CTaskTime* time = m_pDocument->GetCurTaskTime();
    CFhDBFDatabase* database = m_pDocument->GetCurrentDatabase();
    if (!time || !database)
        return false;
    const int month = time->getMonth();
    // For month 3 and table letter B, unit 1001 gets the file 1001.03B; a month outside 1 to 12
    // leaves the digits out, giving 1001.B.
    const std::string mm = month >= 1 && month <= 12 ? Format("%02d", month) : std::string();
    for (CTable* table : m_pDocument->GetTables()) {
        // The index found here also picks the table's entry in m_tbLetters, so both lists must
        // keep the same order.
        std::size_t letter = 0;
        while (letter < m_tableIDs.size() && !Text::EqualsNoCase(m_tableIDs[letter], table->GetTableID()))
            ++letter;
        if (letter == m_tableIDs.size())
            continue;
        TableDBFDatabase* set = database->GetTableDatabase(table, time);
        MnDatabase* dbf = set ? set->GetMainDatabase() : nullptr;
        if (!dbf)
            continue;
        // The grid of logical rows and columns: each position's field, and
        // whether the modulus applies to it.
        const int rows = table->GetMaxDataRow(), cols = table->GetMaxDataCol();
        // -1 marks a position without a field; it is still written, as 0.
        std::vector<int> orders(static_cast<std::size_t>(rows) * cols, -1);
        std::vector<char> convert(orders.size(), 0);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                // Physical positions come back counted from 1, while the cell calls below count
                // from 0; a result below 0 means there is no such cell.
                const int row = table->LogicRowToPhyRow(r) - 1, col = table->LogicColToPhyCol(c) - 1;
                if (row < 0 || col < 0)
                    continue;
                // With 5 columns, row 2 and column 3 land at index 7.
                const std::size_t at = static_cast<std::size_t>(r - 1) * cols + (c - 1);
                orders[at] = TbFieldOrder(*dbf, table->GetCellDBFieldName(row, col));
                const CCell& cell = table->GetCell(row, col);
                convert[at] = cell.IsNumeric() && cell.IsConvert() ? 1 : 0;
            }
        }
        const std::string extension = "." + mm + m_tbLetters[letter];
        for (std::size_t u = 0; u < m_unitKeys.size(); ++u) {
            // Find must come first: the field values below are read from the record it selects.
            if (!dbf->Find(m_unitKeys[u].c_str()))
                continue;
            std::string bytes;
            TbByteWriter writer(bytes);
            WriteTbMailHeader(writer, rows, cols);
            for (std::size_t at = 0; at < orders.size(); ++at) {
                // A missing or unreadable field gives 0 rather than being left out, since a value
                // is known only by its place: 3 rows of 5 columns always take 120 bytes after the
                // header.
                double value = 0;
                if (orders[at] < 0 || !dbf->GetFieldValue(orders[at], value))
                    value = 0;
                else if (convert[at])
                    value *= m_fModulus;
                char raw[8];
                std::memcpy(raw, &value, 8);
                bytes.append(raw, 8);
            }
            const std::string name = m_unitCodes[u] + extension;
            const std::string path = folder + "/" + name;
            // The unit code becomes part of a file name, so the name is checked before anything is
            // written under it.
            if (!Path::IsSafeName(name) || !AtomicFile::SaveBytes(path, bytes)) {
                MessageBox("打开文件失败", {}, MB_OK | MB_ICONERROR);
                return false;
            }
        }
    }
    return true;
}
