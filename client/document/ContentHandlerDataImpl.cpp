/*
 * Loads task data from an XML file into the task's database, driven by the reader's element
 * events. The taskTime element opens the database and gives the tables their models; each unit is
 * then accepted or refused, each table is loaded with what the unit has stored, cells and float
 * rows write over it, and the table's end saves it. The accepted flags, the current unit and the
 * current table carry the state between events, so an element that comes outside its parent is
 * passed over. Without a taskTime before it, a unit finds no unit manager and is not accepted.
 */
#include "client/document/ContentHandlerDataImpl.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "client/document/UnitMergeChoices.h"
#include "common/fileutil/TempFileName.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Base64.h"
#include "platform/text/Format.h"
#include "platform/types/DateTime.h"
#include "platform/ui/MessageSink.h"
#include "platform/xml/SaxReader.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/BusinessFactory.h"
#include "report/task/DfCodeDef.h"
#include "report/unit/IUnitManager.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace {

std::string DataAttribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    for (const Xml::SaxAttribute& attribute : attributes)
        if (attribute.localName == name)
            return attribute.value;
    return {};
}

// Decides which cells the file may fill by field name: the constructor maps no others.
bool StoredCell(const CTable& table, int row, int col)
{
    const CCell* cell = table.GetCellPtr(row, col);
    return cell && cell->IsStore() && cell->IsEffective();
}

// Takes one to four characters that are a number to the last one; the end check refuses text such
// as "3x".
bool ParseNumberPart(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 4)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Cuts the time off at the T and splits at the first two separators, "-" or "/".
// "2024-3-5T00:00:00" gives 2024, 3 and 5; a text with fewer than two separators, or a month or
// day of over two characters, is refused, and so is a day the calendar does not have.
bool ContentHandlerDataImpl::ParseTaskDay(const std::string& text, int& year, int& month, int& day)
{
    const std::string date = text.substr(0, text.find('T'));
    const std::size_t first = date.find_first_of("-/");
    const std::size_t second = first == std::string::npos ? first : date.find_first_of("-/", first + 1);
    if (second == std::string::npos)
        return false;
    const std::string_view view(date);
    const std::string_view monthText = view.substr(first + 1, second - first - 1);
    const std::string_view dayText = view.substr(second + 1);
    if (monthText.size() > 2 || dayText.size() > 2)
        return false;
    return ParseNumberPart(view.substr(0, first), year) && ParseNumberPart(monthText, month) &&
           ParseNumberPart(dayText, day) && COleDateTime::IsValidDate(year, month, day);
}

ContentHandlerDataImpl::ContentHandlerDataImpl(const char* taskID, const std::vector<CTable*>& tables,
                                               CTaskTime* time, CFhDatabase* database, DfCodeDef* codeDef,
                                               CBusinessFactory* factory)
    : m_strTaskID(taskID ? taskID : ""), m_tables(tables), m_pTime(time), m_pDatabase(database),
      m_pCodeDef(codeDef), m_pFactory(factory)
{
    for (CTable* table : m_tables) {
        if (!table)
            continue;
        m_tableByID.emplace(table->GetTableID(), table);
        FieldMap& fields = m_fieldMaps[table];
        for (int row = 0; row < table->GetRowCount(); ++row)
            for (int col = 0; col < table->GetColumnCount(); ++col)
                if (StoredCell(*table, row, col))
                    fields.emplace(table->GetCellDBFieldName(row, col), CellPos{row, col});
    }
}

ContentHandlerDataImpl::~ContentHandlerDataImpl()
{
    ReleaseModels();
}

// The tables hold plain pointers to models that m_models owns, so they are detached before the
// models are destroyed. The unit manager, which was made on the database, goes before the database
// is closed.
void ContentHandlerDataImpl::ReleaseModels()
{
    for (CTable* table : m_tables)
        if (table)
            table->SetTableModel(nullptr);
    m_models.clear();
    m_pUnitManager.reset();
    // Only a database that PrepareDatabase opened is closed here; one that was never opened by
    // this object is left alone.
    if (m_bDatabaseOpen && m_pDatabase)
        (void)m_pDatabase->CloseDatabase();
    m_bDatabaseOpen = false;
}

// Starts by releasing what an earlier call set up, so a second taskTime begins afresh. A failure
// after the opening leaves the database open until ReleaseModels runs, at the latest in the
// destructor.
bool ContentHandlerDataImpl::PrepareDatabase()
{
    ReleaseModels();
    if (!m_pDatabase || !m_pFactory || m_tables.empty() || !m_tables.front())
        return false;
    if (m_pDatabase->MakeSureDBCreated(m_tables, m_pTime) != 1)
        return false;
    const Properties none;
    if (m_pDatabase->OpenDatabase(none, m_tables, m_pTime) != 1)
        return false;
    m_bDatabaseOpen = true;
    m_pUnitManager = m_pFactory->CreateUnitManager(m_tables.front(), m_pDatabase, m_pCodeDef);
    if (!m_pUnitManager)
        return false;
    Properties settings;
    settings.SetString("lkx.allowed", "false");
    for (CTable* table : m_tables) {
        std::unique_ptr<ZelkorTable::TableModel> model =
            m_pFactory->CreateTableModel(table, m_pTime, m_pDatabase, nullptr, settings);
        // The tables from here on stay without a model, and StartTable refuses a table that has
        // none; the others can still be loaded.
        if (!model)
            break;
        table->SetTableModel(model.get());
        m_models.push_back(std::move(model));
    }
    return true;
}

int ContentHandlerDataImpl::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    // Text is gathered anew from each start tag, so that an attachment's end sees its own text and
    // not that of elements before it.
    clearText();
    if (qname == "taskModel") {
        if (DataAttribute(attributes, "ID") != m_strTaskID) {
            (void)MessageBox("所接收的数据与本任务标识不一致, 接收数据失败!", {}, MB_OK | MB_ICONERROR);
            stop("所接收的数据与本任务标识不一致, 接收数据失败!");
            return 1;
        }
    } else if (qname == "taskTime") {
        int year = 0, month = 0, day = 0;
        if (!ParseTaskDay(DataAttribute(attributes, "taskTime"), year, month, day) || !m_pTime) {
            stop("数据的期间不能识别");
            return 1;
        }
        if (!PrepareDatabase()) {
            stop("打开数据库失败.");
            return 1;
        }
    } else if (qname == "unit") {
        // StartUnit and StartTable set the flags that the branches below test, so a refused unit
        // or table silently drops everything inside it while the reading goes on.
        StartUnit(DataAttribute(attributes, "ID"));
    } else if (qname == "table") {
        if (m_bUnitAccepted)
            StartTable(DataAttribute(attributes, "ID"));
    } else if (qname == "cell") {
        if (m_bUnitAccepted && m_bTableAccepted && !m_strUnit.empty() && m_pCurTable)
            StartCell(DataAttribute(attributes, "field"), DataAttribute(attributes, "value"));
    } else if (qname == "floatRow") {
        if (m_bUnitAccepted && m_bTableAccepted && m_pCurTable)
            StartFloatRow(DataAttribute(attributes, "ID"));
    } else if (qname == "row") {
        if (m_bUnitAccepted && m_bTableAccepted && !m_strUnit.empty() && m_pCurTable && m_nTemplateRow >= 0)
            StartRow();
    }
    return 0;
}

int ContentHandlerDataImpl::endElement(std::string_view qname)
{
    if (qname == "table") {
        // Saving needs the same conditions as filling, so a table that was refused or is not part
        // of the task is never written.
        if (m_bUnitAccepted && m_bTableAccepted && !m_strUnit.empty() && m_pCurTable)
            EndTable();
        // With no current table, cells that come before the next table element are dropped.
        m_pCurTable = nullptr;
        m_pFieldMap = nullptr;
    } else if (qname == "floatRow") {
        m_bInFloatRow = false;
        m_nTemplateRow = -1;
    } else if (qname == "attachment") {
        if (m_bUnitAccepted && !m_strUnit.empty() && !getText().empty())
            return EndAttachment();
    } else if (qname == "unit") {
        if (m_bUnitAccepted && !m_strUnit.empty())
            ++m_nLoadedUnits;
        // Tables and attachments between two units then belong to neither.
        m_bUnitAccepted = false;
    }
    return 0;
}

// Settles under which key the unit is stored, or that it is not. A choice of 2 stores it under the
// new code, 0 leaves it out without counting it as refused, and 1 keeps the key and lets TableMode
// decide table by table. A key of the wrong form or length, or one that cannot be added, counts as
// refused.
void ContentHandlerDataImpl::StartUnit(const std::string& id)
{
    m_strUnit = id;
    m_bTempCode = false;
    m_bUnitAccepted = true;
    m_nUnitChoice = -1;
    // The properties are gathered per unit; those of the unit before must not reach this one.
    m_coverProperties.RemoveAll();
    m_pCurTable = nullptr;
    if (!m_pUnitManager) {
        m_bUnitAccepted = false;
        return;
    }
    // The key becomes a file name and a record key: nothing else passes.
    if (!CFhDBFDatabase::IsPlainUnitKey(id) || static_cast<int>(id.size()) != m_pUnitManager->GetKeyLen()) {
        m_strUnit.clear();
        m_bUnitAccepted = false;
        ++m_nRefusedUnits;
        return;
    }
    if (const LoadUnitRecord* record = m_pChoices ? m_pChoices->FindUnit(id) : nullptr) {
        m_nUnitChoice = record->nLoadMethod;
        if (record->nLoadMethod == 2) {
            // Kept beyond this unit: EndTable looks here for the new code of a superior unit that
            // came earlier.
            m_tempCodes[id] = record->strNewCode;
            m_strUnit = record->strNewCode;
            m_bTempCode = true;
        } else if (record->nLoadMethod == 0) {
            m_strUnit.clear();
            m_bUnitAccepted = false;
            return;
        }
    }
    // Tests the key the unit is stored under, which is the new code after a choice of 2. A unit
    // that exists is not added again.
    if (!m_strUnit.empty() && !m_pUnitManager->IsUnitExisted(m_strUnit.c_str()) &&
        m_pUnitManager->AddUnit(m_strUnit.c_str()) != 1) {
        m_strUnit.clear();
        m_bUnitAccepted = false;
        ++m_nRefusedUnits;
    }
}

// Per-table methods count only for a unit with choice 1. StartUnit takes that choice from a record
// found through m_pChoices, which is why the pointer is not tested here.
int ContentHandlerDataImpl::TableMode() const
{
    if (!m_pCurTable || m_nUnitChoice != 1)
        return 0;
    return m_pChoices->TableMethod(MakeTableKey(m_pCurTable->GetTableName(), m_pCurTable->GetTableID()));
}

// Resets the table state first, so that nothing of the table before is used when this one is
// unknown or ignored. For an unknown ID m_pCurTable stays null, which is what keeps its cells out.
void ContentHandlerDataImpl::StartTable(const std::string& id)
{
    m_pCurTable = nullptr;
    m_pFieldMap = nullptr;
    m_bTableAccepted = true;
    m_nTableMode = 0;
    m_bInFloatRow = false;
    m_nTemplateRow = -1;
    m_remembered.clear();
    const auto found = m_tableByID.find(id);
    if (found == m_tableByID.end() || m_strUnit.empty())
        return;
    m_pCurTable = found->second;
    bool clearFirst = true;
    m_nTableMode = TableMode();
    if (m_nTableMode == kLoadIgnore) {
        m_bTableAccepted = false;
        return;
    }
    if (m_nTableMode != kLoadOverride)
        clearFirst = false;
    ZelkorTable::TableModel* model = m_pCurTable->GetTableModel();
    if (!model) {
        m_bTableAccepted = false;
        return;
    }
    // Has to come before the Load below, or the data being replaced would be read back. The first
    // table's stored data is not deleted even when it is overridden.
    if (clearFirst && m_pCurTable != m_tables.front())
        m_pDatabase->DeleteTableData(m_strUnit.c_str(), m_pCurTable, m_pTime);
    // Clear removes the values of the unit loaded before; Load brings in this unit's own, which
    // RememberNumbers reads next in a merge.
    model->Clear();
    (void)model->Load(m_strUnit.c_str());
    m_pFieldMap = &m_fieldMaps[m_pCurTable];
    if (m_nTableMode == kLoadMerge && !m_pCurTable->IsFloatTable())
        RememberNumbers();
}

// Notes the stored numbers before the file's cells overwrite them. The index packs row and column:
// row 3, column 2 of 8 columns is 26, and AddRememberedNumbers gets them back as 26 / 8 = 3 and 26
// % 8 = 2. Float tables are kept out by the callers, as inserted rows would shift the positions.
void ContentHandlerDataImpl::RememberNumbers()
{
    const int cols = m_pCurTable->GetColumnCount();
    for (const auto& [field, pos] : *m_pFieldMap) {
        const CCell* cell = m_pCurTable->GetCellPtr(pos.row, pos.col);
        if (cell && cell->IsNumeric())
            m_remembered[pos.row * cols + pos.col] = std::atof(m_pCurTable->GetCellValue(pos.row, pos.col).c_str());
    }
}

// Turns the file's values into sums: a stored 100 and a 20 from the file are written back as
// "120.000000".
void ContentHandlerDataImpl::AddRememberedNumbers()
{
    const int cols = m_pCurTable->GetColumnCount();
    for (const auto& [index, before] : m_remembered) {
        const int row = index / cols, col = index % cols;
        const double now = std::atof(m_pCurTable->GetCellValue(row, col).c_str());
        (void)m_pCurTable->SetCellValue(row, col, Format("%f", now + before).c_str());
    }
}

// Outside a float row the field's own cell is written. Inside one the field gives only the column,
// and the row is the one StartRow inserted last; if the float row was refused, the value is
// dropped. A field the first table has no cell for becomes a property of the unit, handed over in
// EndTable.
void ContentHandlerDataImpl::StartCell(const std::string& field, const std::string& value)
{
    if (!m_pFieldMap)
        return;
    const auto found = m_pFieldMap->find(field);
    if (found != m_pFieldMap->end()) {
        if (!m_bInFloatRow)
            (void)m_pCurTable->SetCellValue(found->second.row, found->second.col, value.c_str());
        else if (m_nTemplateRow >= 0)
            (void)m_pCurTable->SetCellValue(m_nInsertRow, found->second.col, value.c_str());
    } else if (m_pCurTable == m_tables.front() && !m_bInFloatRow) {
        m_coverProperties.SetString(field.c_str(), value.c_str());
    }
}

// Finds the template row that the ID names, counted from 1. The ID must be a number throughout, so
// "7x" is refused, and m_nTemplateRow stays at -1 whenever the row cannot be used, which makes
// StartRow and StartCell skip the contents.
void ContentHandlerDataImpl::StartFloatRow(const std::string& id)
{
    m_bInFloatRow = true;
    m_nTemplateRow = -1;
    if (m_strUnit.empty() || !m_pCurTable->IsFloatTable())
        return;
    int n = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    if (ec != std::errc() || end != id.data() + id.size() || n <= 0)
        return;
    const int p = m_pCurTable->LogicRowToPhyRow(n);
    if (p <= 0 || p > m_pCurTable->GetRowCount())
        return;
    // If ID 7 gives p = 9, the original row index is 8; the call turns it into the present index,
    // since rows inserted for earlier float rows may have moved it.
    m_nInsertRow = m_pCurTable->OriPhyRowToFloatRow(p - 1);
    if (m_pCurTable->IsFloatTemplRow(m_nInsertRow))
        m_nTemplateRow = p - 1;
}

// Each row goes below the one before: with the template at 8, the first row's cells are written at
// 9 and the second's at 10. A failed insertion drops the rest of this float row.
void ContentHandlerDataImpl::StartRow()
{
    if (m_pCurTable->InsertFloatRow(m_nInsertRow, 1, 1) <= 0) {
        m_nTemplateRow = -1;
        return;
    }
    ++m_nInsertRow;
}

// With a key length of 6, "110000" gives "11000".
std::string ContentHandlerDataImpl::KeyPrefix(const std::string& key) const
{
    // The main-code cell holds the key without its last character, the
    // report type the unit manager adds.
    const std::size_t length = m_pUnitManager ? static_cast<std::size_t>(m_pUnitManager->GetKeyLen()) : key.size();
    return key.substr(0, length > 0 ? length - 1 : 0);
}

// Completes the table's values and only then saves them. For a unit stored under a new code, the
// first table still holds the file's own codes, so the main code and the superior code are
// rewritten before the save.
void ContentHandlerDataImpl::EndTable()
{
    if (m_nTableMode == kLoadMerge && !m_pCurTable->IsFloatTable())
        AddRememberedNumbers();
    if (m_pCurTable == m_tables.front() && m_bTempCode && m_pCodeDef) {
        int row = 0, col = 0;
        const std::string mainField = m_pCodeDef->GetMainCodeFieldName();
        if (m_pCurTable->GetCellByFieldName(mainField.c_str(), row, col))
            (void)m_pCurTable->SetCellValue(row, col, KeyPrefix(m_strUnit).c_str());
        const std::string superiorField = m_pCodeDef->GetSuperiorCodeFieldName();
        if (m_pCurTable->GetCellByFieldName(superiorField.c_str(), row, col)) {
            const std::string superior = m_pCurTable->GetCellValue(row, col);
            if (!superior.empty()) {
                // The map is keyed by the units' full keys in the file, so superior "11000" is
                // looked up as "110009". A superior that was not given a new code before this
                // point keeps the file's value.
                const auto mapped = m_tempCodes.find(superior + "9");
                if (mapped != m_tempCodes.end())
                    (void)m_pCurTable->SetCellValue(row, col, KeyPrefix(mapped->second).c_str());
            }
        }
    }
    if (ZelkorTable::TableModel* model = m_pCurTable->GetTableModel())
        (void)model->Save(m_strUnit.c_str());
    if (m_pCurTable == m_tables.front() && m_pUnitManager)
        m_pUnitManager->SetProperties(m_strUnit.c_str(), m_coverProperties);
}

// Passes the attachment to the database through a temporary file. Line breaks and blanks within
// the Base64 text are removed first. Text that does not decode, or a file that cannot be written,
// costs only this attachment; having no temporary name ends the reading.
int ContentHandlerDataImpl::EndAttachment()
{
    std::string text = getText();
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const std::string path = CreateTempFileName("zv");
    if (path.empty()) {
        stop("产生临时文件错误");
        return 1;
    }
    std::string bytes;
    if (Base64::Decode(text, bytes) && AtomicFile::SaveBytes(path, bytes))
        (void)m_pDatabase->SetUnitAttachment(m_strUnit.c_str(), m_pTime, path.c_str());
    std::error_code ec;
    // Runs on each outcome, so SetUnitAttachment must be done with the file when it returns.
    std::filesystem::remove(path, ec);
    return 0;
}

// Feeds the file to the parser in pieces of up to 64 KB, so its size does not matter to memory
// here. Works with any handler of the base type; the error text is the reader's own, or names the
// path when the file did not open.
bool ReadSaxFile(ContentHandlerImplBase& handler, const std::string& path, std::string& error)
{
    error.clear();
    Xml::SaxReader reader(handler);
    handler.setReader(&reader);
    std::ifstream in(path, std::ios::binary);
    bool ok = static_cast<bool>(in);
    char chunk[65536];
    while (ok && in) {
        in.read(chunk, sizeof chunk);
        // The last piece is usually short: read then fails, but gcount still tells how many bytes
        // arrived, and they are fed before the loop ends.
        if (in.gcount() > 0)
            ok = reader.Feed(chunk, static_cast<std::size_t>(in.gcount()));
    }
    ok = ok && reader.Finish();
    if (!ok)
        error = in.is_open() ? reader.Error() : "无法打开文件 " + path;
    // The reader is local to this function; the handler must not keep a pointer to it.
    handler.setReader(nullptr);
    return ok;
}

bool ContentHandlerDataImpl::ReadFile(const std::string& path)
{
    return ReadSaxFile(*this, path, m_strLastError);
}
