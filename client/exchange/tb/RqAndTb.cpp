/*
 * Writes a task's data as a TB file: a header, one definition per field and one fixed-length
 * record per unit. Export loads the scramble constants, lets the dialog choose units, tables and
 * path, and goes on to ExportChosen, which empties the temp folder, checks the period, builds the
 * file there and hands the folder to CopyToDisks. These steps share the chosen lists, m_selTables,
 * m_taskInfo and m_fieldDefines, so their order counts. Definitions and records must walk fields,
 * tables and cells in the same order, because values are placed by position alone.
 */
#include "client/exchange/tb/RqAndTb.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/tb/DlgToTB.h"
#include "client/exchange/tb/TbDiskDrive.h"
#include "client/exchange/tb/TbTaskData.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/ProgressDlg.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace fs = std::filesystem;

// The widths given here add up to 72: 1 + 31 + 1 + 9 + 1 + 5 + 24.
void TBTaskInfo::Serialize(std::string& out) const
{
    TbByteWriter w(out);
    w.Zeros(1);
    w.Bytes(strName, 31);
    w.Bytes(std::string(1, chKind), 1);
    w.Bytes(strCode, 9);
    w.Bytes(chPeriodKind ? std::string(1, chPeriodKind) : std::string(), 1);
    w.Bytes(strYear, 5);
    w.Bytes(strExtra, 24);
}

RqAndTb::RqAndTb(CQuorbinDoc* document) : m_pDocument(document) {}

RqAndTb::~RqAndTb() = default;

bool RqAndTb::ExportTB()
{
    return Export(false);
}

// Differs from ExportTB in its files and field names: the dialog uses tbfconfig.properties, and
// the header fields come from tbfh.properties and are named Z1, Z2 and so on.
bool RqAndTb::ExportTBByUnit()
{
    return Export(true);
}

bool RqAndTb::RunDialog(int settingsChoice, int mailMode, std::string& savePath)
{
    CTaskDocumentHost* host = m_pDocument->GetHost();
    CDlgToTB dialog(host ? host->GetMainWindow() : nullptr);
    dialog.m_pDocument = m_pDocument;
    dialog.m_nSettingsChoice = settingsChoice;
    dialog.m_nMailMode = mailMode;
    if (dialog.DoModal() != IDOK)
        return false;
    m_unitKeys = dialog.m_unitKeys;
    m_unitCodes = dialog.m_unitCodes;
    m_tableIDs = dialog.m_tableIDs;
    m_tbLetters = dialog.m_tbLetters;
    m_fModulus = dialog.m_fModulus;
    savePath = dialog.m_strSavePath;
    m_taskInfo.strCode = Text::Utf8ToGbk(dialog.m_strCode);
    return true;
}

bool RqAndTb::FillTaskInfo()
{
    const CTaskTime* time = m_pDocument->GetCurTaskTime();
    if (!time)
        return false;
    std::string title = m_pDocument->GetTitle();
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos)
        title.erase(dot);
    // Cut after the conversion, since the limit counts GBK bytes: 28 of them hold 14 Chinese
    // characters.
    m_taskInfo.strName = LeftByBytes(Text::Utf8ToGbk(title), 28);
    m_taskInfo.chKind = 'C';
    const std::string type = m_pDocument->GetTaskInfo().getTaskType();
    m_taskInfo.chPeriodKind = type == "年报" ? 'N' : type == "月报" ? 'Y' : 0;
    m_taskInfo.strYear = Format("%04d", time->getYear());
    m_taskInfo.bAlternate = 0;
    m_taskInfo.strPath = m_pDocument->GetTempDir();
    m_pCurTaskInfo = &m_taskInfo;
    return true;
}

// The task's tables in their own order, those the dialog named.
bool RqAndTb::SelectTables()
{
    m_selTables.clear();
    for (CTable* table : m_pDocument->GetTables()) {
        // The search ends at the first matching id, so a table goes in once even if its id is
        // listed twice, and it takes the letter at the same index.
        for (std::size_t i = 0; i < m_tableIDs.size(); ++i) {
            if (table->GetTableID() != m_tableIDs[i])
                continue;
            SelectedTable selected{table, m_tbLetters[i], {}, {}, nullptr};
            const CRect area = table->GetDataAreaRect();
            // Both edges belong to the data area. Empty rows and cells without a field name give
            // no field; the order of the rest, row by row, becomes the order of the numbers in
            // each record.
            for (int row = area.top; row <= area.bottom; ++row) {
                if (table->IsEmptyRow(row))
                    continue;
                for (int col = area.left; col <= area.right; ++col) {
                    const std::string name = table->GetCellDBFieldName(row, col);
                    if (!name.empty())
                        selected.cells.push_back({row, col, name, table->GetCell(row, col).GetDecimal()});
                }
            }
            m_selTables.push_back(std::move(selected));
            break;
        }
    }
    return !m_selTables.empty();
}

bool RqAndTb::CheckPeriod()
{
    const CTaskTime* time = m_pDocument->GetCurTaskTime();
    CFhDBFDatabase* database = m_pDocument->GetCurrentDatabase();
    std::error_code ec;
    if (!time || !database || !database->IsInsideTaskFolder(time) ||
        !fs::is_directory(database->GetDBPathWithTime(time), ec)) {
        MessageBox("当前报表时间没有数据，不能卸出TB数据。", {}, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (time->getYear() < 1000 || time->getYear() > 9999) {
        MessageBox("无效的任务年份: " + Format("%04d", time->getYear()) + "请检查任务是否正确", {}, MB_OK);
        return false;
    }
    const int month = time->getMonth();
    // DataFileName turns the month of a task that is not yearly into one character; unchecked, 0
    // would get the "0" of October and 13 the "b" of December.
    if (m_pDocument->GetTaskInfo().getTaskType() != "年报" && (month < 1 || month > 12)) {
        MessageBox("当前报表时间没有月份，不能卸出TB数据。", {}, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Relies on CheckPeriod for time and database, which are not tested again, and on FillTaskInfo for
// strYear. With a database ABC in 2024, a yearly task gives ABC.24d; otherwise March gives
// ABC.243, October ABC.240, November ABC.24a and December ABC.24b.
std::string RqAndTb::DataFileName() const
{
    const CTaskTime* time = m_pDocument->GetCurTaskTime();
    const std::string yy = m_taskInfo.strYear.substr(2);
    std::string name = std::string(Text::Trim(m_pDocument->GetCurrentDatabase()->GetDBName())) + "." + yy;
    if (m_pDocument->GetTaskInfo().getTaskType() == "年报")
        return name + "d";
    const int month = time->getMonth();
    return name + (month <= 9 ? Format("%d", month) : month == 10 ? "0" : month == 11 ? "a" : "b");
}

bool RqAndTb::LoadConstants()
{
    CTaskDocumentHost* host = m_pDocument->GetHost();
    m_constants = TbScrambleConstants::Load(host ? host->GetGlobalConfig() : nullptr);
    if (m_constants.valid)
        return true;
    MessageBox("TB文件加密参数未设置，请在global.properties中设置tb.scramble.base、tb.scramble.start、"
               "tb.scramble.rotation和tb.scramble.step。",
               {}, MB_OK | MB_ICONWARNING);
    return false;
}

bool RqAndTb::Export(bool byUnit)
{
    m_fieldDefines.clear();
    m_selTables.clear();
    // Comes before the dialog, so the user is not asked for a choice that could not be exported.
    if (!LoadConstants())
        return false;
    std::string savePath;
    if (!RunDialog(byUnit ? 0 : 1, 0, savePath))
        return false;
    return ExportChosen(byUnit, savePath);
}

bool RqAndTb::ExportChosen(bool byUnit, const std::string& savePath)
{
    // CopyToDisks receives the folder and not a file name, so leftovers are deleted before the new
    // file goes in.
    const std::string temp = m_pDocument->GetTempDir();
    (void)dfDeleteFiles(temp);
    if (!CheckPeriod() || !FillTaskInfo())
        return false;
    SelectTables();
    const std::string name = DataFileName();
    if (!WriteDataFile(temp + "/" + name, !byUnit))
        return false;
    if (!CopyToDisks(temp, savePath, 1))
        return false;
    MessageBox(Format("上报%s成功", name.c_str()), {}, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool RqAndTb::LoadFieldMap(bool config, std::vector<HeaderField>& fields)
{
    const char* file = config ? "tbfhconfig.properties" : "tbfh.properties";
    Config map;
    map.Attach(TbTaskFile(*m_pDocument, file).c_str());
    // Each field has the keys Zn and Zn.L, and in the configured map also Zn.LN; nine keys there
    // mean the fields Z1 to Z3.
    const std::size_t per = config ? 3 : 2;
    auto wrong = [&](const std::string& key) {
        MessageBox(Format("配置文件%s有误：%s", file, key.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    };
    // A remainder means that a field is incomplete. Refusing an empty map also guarantees at least
    // one field, which BuildRecord needs for the unit code.
    if (map.GetCount() == 0 || map.GetCount() % per != 0)
        return wrong("键数");
    fields.clear();
    // The numbering must have no gaps: with the keys of Z1 and Z3 the count gives two fields, and
    // Z2 is reported as wrong.
    for (std::size_t n = 1; n <= map.GetCount() / per; ++n) {
        const std::string key = Format("Z%zu", n);
        const std::string value = map.GetString(key, "");
        if (value.empty())
            return wrong(key);
        const std::string widthText(Text::Trim(map.GetString(key + ".L", "")));
        int width = 0;
        const char* end = widthText.data() + widthText.size();
        const auto [at, ec] = std::from_chars(widthText.data(), end, width);
        // The whole trimmed text has to be a number from 1 to 254: " 12 " passes, while "12a", "0"
        // and "255" do not.
        if (widthText.empty() || ec != std::errc() || at != end || width < 1 || width > 254)
            return wrong(key + ".L");
        HeaderField field{Text::Utf8ToGbk(value), value, width};
        if (config) {
            field.coverField = map.GetString(key + ".LN", "");
            if (field.coverField.empty())
                return wrong(key + ".LN");
        }
        fields.push_back(field);
    }
    // Every named field must be a cell field of the cover table.
    CTable* cover = m_pDocument->GetCoverTable();
    for (const HeaderField& field : fields) {
        int row = -1, col = -1;
        if (!cover || !cover->GetCellByFieldName(Text::AsciiUpper(field.coverField).c_str(), row, col)) {
            MessageBox("配置文件中写入了不存在的字段名:" + field.coverField, {}, MB_OK | MB_ICONERROR);
            if (config)
                MessageBox("转换失败!", {}, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

bool RqAndTb::WriteDataFile(const std::string& path, bool config)
{
    m_fieldDefines.clear();
    std::vector<HeaderField> fields;
    if (!LoadFieldMap(config, fields))
        return false;
    // What every record reads, found once for the file: the cover's fields
    // and each table's DBF table of the current period with its fields.
    MnDatabase* cover = TbCoverDbf(*m_pDocument);
    if (cover)
        for (HeaderField& field : fields)
            field.order = TbFieldOrder(*cover, field.coverField);
    CFhDBFDatabase* database = m_pDocument->GetCurrentDatabase();
    for (SelectedTable& selected : m_selTables) {
        TableDBFDatabase* set = database ? database->GetTableDatabase(selected.table, m_pDocument->GetCurTaskTime())
                                         : nullptr;
        selected.dbf = set ? set->GetMainDatabase() : nullptr;
        // With a DBF table, orders runs parallel to cells. Without one it stays empty, and
        // BuildRecord does not index it because it finds no record.
        selected.orders.clear();
        if (selected.dbf)
            for (const CellField& cell : selected.cells)
                selected.orders.push_back(TbFieldOrder(*selected.dbf, cell.dbfName));
    }
    // Positions count from 1 and include both ends: sizes of 10 and 20 give 1-10 and 11-30, and
    // the first number then takes 31-38.
    int start = 1;
    for (std::size_t n = 0; n < fields.size(); ++n) {
        FIELDDEFINE d;
        d.strName = config ? fields[n].tbName : Format("Z%zu", n + 1);
        d.nKind = FIELDDEFINE::kText;
        d.nLength = static_cast<std::uint16_t>(fields[n].width);
        d.nStart = static_cast<std::uint16_t>(start);
        d.nEnd = static_cast<std::uint16_t>(start + d.Size() - 1);
        start += d.Size();
        m_fieldDefines.push_back(d);
    }
    long long recordLength = start - 1;
    int counter = 0;
    for (const SelectedTable& selected : m_selTables) {
        for (const CellField& cell : selected.cells) {
            FIELDDEFINE d;
            d.strName = Format("%03d", ++counter);
            d.nKind = FIELDDEFINE::kNumber;
            d.nLength = 12;
            d.nDecimals = static_cast<std::uint16_t>(cell.decimals);
            d.nStart = static_cast<std::uint16_t>(recordLength + 1);
            // A number takes eight bytes in the record, the size of the double that BuildRecord
            // copies, although nLength is 12.
            d.nEnd = static_cast<std::uint16_t>(recordLength + 8);
            recordLength += 8;
            // Past the limit definitions are no longer stored, but counter and recordLength go on,
            // so the message below gives the true size.
            if (m_fieldDefines.size() <= 2044)
                m_fieldDefines.push_back(d);
        }
    }
    const long long fieldCount = static_cast<long long>(fields.size()) + counter;
    std::string breach;
    // Counts and lengths go into 16-bit header fields. 2044 is the largest field count whose
    // header length still fits: 96 + 32 * 2044 = 65504, and one more would make 65536.
    if (m_unitKeys.size() > 65535)
        breach = Format("单位数%zu", m_unitKeys.size());
    else if (recordLength > 65535)
        breach = Format("记录长度%lld", recordLength);
    else if (fieldCount > 2044)
        breach = Format("字段数%lld", fieldCount);
    if (!breach.empty()) {
        MessageBox(Format("TB文件超出格式的限制：%s", breach.c_str()), {}, MB_OK | MB_ICONERROR);
        return false;
    }

    m_header = {};
    m_header.nRecordCount = static_cast<std::uint16_t>(m_unitKeys.size());
    m_header.nRecordLength = static_cast<std::uint16_t>(recordLength);
    m_header.nFieldCount = static_cast<std::uint16_t>(fieldCount);
    m_header.nHeaderLength = static_cast<std::uint16_t>(96 + 32 * fieldCount);
    m_header.nReserved = config ? 3 : 0;
    m_header.nScrambleKey = m_constants.Key(std::stoi(m_taskInfo.strYear));
    m_header.nHeaderFields = static_cast<std::uint16_t>(fields.size());

    Report::CProgressDlg progress;
    (void)progress.Create();
    progress.HideCancelBtn();
    progress.SetRange(0, static_cast<int>(m_unitKeys.size()));
    progress.SetStep(1);
    std::string head;
    TbByteWriter writer(head);
    m_header.Write(writer);
    for (const FIELDDEFINE& d : m_fieldDefines)
        d.Write(writer);
    // The walk is the same for every record of the file. Records are built
    // in place in a block of about a megabyte, written at once.
    const std::size_t length = static_cast<std::size_t>(recordLength);
    const TbScrambleWalk walk(m_header.nScrambleKey, m_taskInfo.strYear, m_constants, length);
    // At least one record per block, however long it is; a length of 1000 gives 1048 records.
    const std::size_t perBlock = std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(length, 1));
    std::string block;
    const bool written = AtomicFile::Save(path, [&](std::ostream& out) {
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        for (std::size_t u = 0; u < m_unitKeys.size() && out; ++u) {
            const std::size_t at = block.size();
            // The record starts as zeros, so short texts are padded and values not filled in are
            // defined. Its address is taken only after this, because append may move the block.
            block.append(length, '\0');
            bool scramble = false;
            BuildRecord(m_unitKeys[u], m_unitCodes[u], cover, fields, block.data() + at, scramble);
            // A unit the cover lacks has a record with just its code, which is written
            // unscrambled.
            if (scramble)
                walk.Apply(block.data() + at, length);
            if ((u + 1) % perBlock == 0 || u + 1 == m_unitKeys.size()) {
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
                block.clear();
            }
            progress.StepIt();
        }
        return static_cast<bool>(out);
    });
    progress.DestroyWindow();
    if (!written) {
        MessageBox("不能创建文件:" + path, {}, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Expects record to point at zeroed bytes of the full record length, and m_fieldDefines to begin
// with the entries for fields in the same order. scramble is set only when the unit was found, so
// the caller clears it first.
void RqAndTb::BuildRecord(const std::string& key, const std::string& code, MnDatabase* cover,
                          const std::vector<HeaderField>& fields, char* record, bool& scramble)
{
    // The first field holds the unit code, whatever cover field the map gives it, so a unit
    // missing from the cover can still be identified.
    const std::string gbkCode = LeftByBytes(Text::Utf8ToGbk(code), static_cast<std::size_t>(fields[0].width));
    std::memcpy(record, gbkCode.data(), gbkCode.size());
    if (!cover || !cover->Find(key.c_str()))
        return;  // only the code
    for (std::size_t n = 1; n < fields.size(); ++n) {
        const std::string text = LeftByBytes(Text::Utf8ToGbk(TbFieldText(*cover, fields[n].order)),
                                             static_cast<std::size_t>(fields[n].width));
        std::memcpy(record + (m_fieldDefines[n].nStart - 1u), text.data(), text.size());
    }
    // The last header field's end, counted from 1, is the offset of the next byte counted from 0:
    // after 1-30 the first number goes to offset 30, which its definition calls 31.
    std::size_t at = m_fieldDefines.empty() ? 0 : m_fieldDefines[fields.size() - 1].nEnd;
    for (const SelectedTable& selected : m_selTables) {
        MnDatabase* dbf = selected.dbf;
        const bool found = dbf && dbf->Find(key.c_str());
        for (std::size_t c = 0; c < selected.cells.size(); ++c) {
            double value = 0;
            const int order = found ? selected.orders[c] : -1;
            // A missing record, a missing field or a failed read gives 0, and the position still
            // advances, so later numbers keep their places.
            if (order >= 0 && dbf->GetFieldValue(order, value))
                value *= m_fModulus;
            else
                value = 0;
            // Copied as bytes because the offset need not be a multiple of eight.
            std::memcpy(record + at, &value, 8);
            at += 8;
        }
    }
    scramble = true;
}
