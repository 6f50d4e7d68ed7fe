/*
 * Opens the tables of a database and one of its periods, lists the unit keys and fills a workbook
 * for one unit at a time. OpenTables has to succeed before ExportUnit, which moves each open table
 * to the unit's record and then answers the template's formulas from those records. The tables are
 * owned by one list, while a map of plain pointers serves the formula engine, so both are filled
 * and cleared together.
 */
#include "plugins/brackmere/ExcelExporter.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "common/xlsx/TemplateFiller.h"
#include "platform/text/Text.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/DbfFormulaEngine.h"

namespace Brackmere {
namespace {

// The table names of the folder's "*_0.dbf" files, in byte order.
std::vector<std::string> KeyedTables(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty range, so the result is
    // empty instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string leaf = entry.path().filename().string();
        // More than six characters are required so that a file named just "_0.dbf" does not yield
        // an empty table name.
        if (entry.is_regular_file(ec) && leaf.size() > 6 && Text::EqualsNoCase(leaf.substr(leaf.size() - 6), "_0.dbf"))
            names.push_back(leaf.substr(0, leaf.size() - 6));
    }
    // Directory order is unspecified; sorting makes the choice of the first table repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Turns a false result and a thrown std::exception alike into null, so callers have a single
// failure to test.
std::unique_ptr<MnDatabase> OpenKeyed(const std::string& folder, const std::string& name)
{
    auto table = std::make_unique<MnDatabase>();
    try {
        if (table->Open(folder.c_str(), name.c_str()))
            return table;
    } catch (const std::exception&) {
    }
    return nullptr;
}

}  // namespace

std::string FirstKeyedTable(const std::string& folder)
{
    const std::vector<std::string> names = KeyedTables(folder);
    return names.empty() ? std::string() : names.front();
}

// Opens the cover table on its own and closes it before returning, independently of the tables an
// exporter holds. Records whose field cannot be read are skipped; blank keys are not filtered
// here.
std::vector<std::string> CExcelExporter::ReadUnitKeys(const std::string& databaseFolder)
{
    std::vector<std::string> keys;
    const std::string cover = FirstKeyedTable(databaseFolder);
    std::unique_ptr<MnDatabase> table = cover.empty() ? nullptr : OpenKeyed(databaseFolder, cover);
    if (!table)
        return keys;
    for (bool live = table->MoveFirst() && !table->IsEOF(); live; live = table->MoveNext() && !table->IsEOF()) {
        std::string key;
        if (table->GetFieldValue(1, key))
            keys.push_back(key);
    }
    (void)table->Close();
    return keys;
}

// Starts by closing what an earlier call opened, so it can be called again for another period. The
// cover goes first in the list, so a period table of the same name is skipped in its favour.
bool CExcelExporter::OpenTables(const std::string& databaseFolder, const std::string& periodFolder)
{
    CloseTables();
    const std::string cover = FirstKeyedTable(databaseFolder);
    std::vector<std::pair<std::string, std::string>> wanted;  // folder, table
    if (cover.empty())
        return false;
    wanted.emplace_back(databaseFolder, cover);
    for (const std::string& name : KeyedTables(periodFolder))
        wanted.emplace_back(periodFolder, name);
    for (const auto& [folder, name] : wanted) {
        // The map knows a table by the name formulas give it, whatever the
        // case or the leading zeros of the file's name ("#T1.B4" is T01's).
        if (m_tables.count(name))
            continue;
        std::unique_ptr<MnDatabase> table = OpenKeyed(folder, name);
        if (!table) {
            CloseTables();
            return false;
        }
        // The map gets the raw pointer before the owner moves into the list; the move leaves the
        // table's address unchanged.
        m_tables.emplace(name, table.get());
        m_owned.push_back(std::move(table));
    }
    return true;
}

// Does nothing on an empty set, so the destructor may call it after an explicit close. The map's
// pointers end with their owners and must not be kept by a caller.
void CExcelExporter::CloseTables()
{
    for (auto& table : m_owned)
        (void)table->Close();
    m_owned.clear();
    m_tables.clear();
}

bool CExcelExporter::ExportUnit(const Xlsx::TemplateFiller& filler, const std::string& key,
                                const std::string& output, std::string& error)
{
    // The key names the workbook: it must not lead out of the folder.
    if (!ZvTemplate::IsPlainFileName(key)) {
        error = "unit key is no file name";
        return false;
    }
    for (auto& table : m_owned) {
        std::string found;
        // A table without this unit is moved past its last record; otherwise the previous unit's
        // record would stay current and its values could land in this workbook.
        if (!table->FindFirst(key.c_str(), found)) {
            table->MoveLast();
            table->MoveNext();
        }
    }
    auto answer = [this](const std::string& formula) {
        Xlsx::FillAnswer result;
        // A new engine for each formula, so no state passes from one cell to the next.
        ZvTemplate::CDbfFormulaEngine engine;
        // A formula that does not compile returns the untouched default answer, whereas one that
        // fails in evaluation is marked Empty below.
        if (engine.Compile(formula) != 0)
            return result;
        engine.BindTables(&m_tables, "");
        engine.ResolveFields();
        int kind = 0;
        if (engine.Evaluate(result.text, result.number, kind) != 0) {
            result.kind = Xlsx::FillAnswer::Empty;
            result.text.clear();
        } else {
            // Every kind other than text is passed on as a number.
            result.kind = kind == ZvTemplate::CDbfFormulaEngine::KIND_TEXT ? Xlsx::FillAnswer::Text
                                                                           : Xlsx::FillAnswer::Number;
        }
        return result;
    };
    return filler.Fill(output, answer, error);
}

}  // namespace Brackmere
