/*
 * Shared helpers for the report engine tests: they build small tables, collect script errors and
 * keep a suite of scripts in memory. Errors reach a free function that has no object to write to,
 * so they are gathered in file-level vectors, which ErrorRecorder clears and exposes. Since these
 * vectors and the reporter are shared, only one recorder should be alive at a time.
 */
#include "ReportEngineTestSupport.h"

#include <gtest/gtest.h>

#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "table/CellPropertyKeys.h"
#include "table/Properties.h"
#include "table/StyleManager.h"

namespace ReportTest {

namespace {

// Both vectors grow together, so the same index in each belongs to the same error.
std::vector<std::string> g_reportMessages;
std::vector<int> g_reportLines;

void RecordScriptError(JSContext*, const char* message, const ScriptErrorReport* report)
{
    g_reportMessages.push_back(message ? message : "");
    // -1 marks an error that came without a report, as 0 is a real line number.
    g_reportLines.push_back(report ? report->line : -1);
}

// The script engine is started once per process, before any test.
class ReportScriptEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(nullptr, JSScriptRuntime::GetInstance()); }
};

// Initialising this constant registers the environment before the tests run; googletest then owns
// the object and deletes it.
const auto* const g_reportEnvironment = ::testing::AddGlobalTestEnvironment(new ReportScriptEnvironment);

std::string SuiteEntry(const std::map<std::string, std::string>& entries, const char* table)
{
    // Looks up with find, so that reading an unknown table adds no empty entry for copyTo to pass
    // on.
    auto it = entries.find(table);
    return it == entries.end() ? std::string() : it->second;
}

}  // namespace

std::unique_ptr<CTable> MakeDesign(int rows, int cols, const char* id)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, "设计表");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

void MakeTextCell(CTable& table, int row, int col)
{
    Properties keys;
    keys.SetString(ZelkorTable::CommandCellsPropertyKeys::PROP_dataType, "text");
    CCell& cell = table.GetCell(row, col);
    // The new style starts from the one the cell already has, with the data type laid over it.
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), keys, nullptr));
}

std::unique_ptr<CTable> MakeRecord(const CTable& design)
{
    // The record works with the style manager of its design instead of a new one.
    auto record = std::make_unique<CTable>(design.GetStyleManager(), "A", "");
    record->Copy(&design);
    // Has to follow Copy, or the data taken over from the design would remain in the record.
    record->ClearDataArea();
    return record;
}

ErrorRecorder::ErrorRecorder()
{
    g_reportMessages.clear();
    g_reportLines.clear();
    CScriptEngine::SetErrorReporter(RecordScriptError);
}

ErrorRecorder::~ErrorRecorder()
{
    // Sets no reporter at all rather than an earlier one; the recorded errors stay until the next
    // recorder clears them.
    CScriptEngine::SetErrorReporter(nullptr);
}

const std::vector<std::string>& ErrorRecorder::Messages() const
{
    // A reference to the shared vector, so errors reported later show up in it too.
    return g_reportMessages;
}

const std::vector<int>& ErrorRecorder::Lines() const
{
    return g_reportLines;
}

void MemorySuite::copyTo(IScript* target)
{
    target->setName(m_name.c_str());
    target->setTimeModified(m_time);
    // An empty table name addresses the cross-table script, the same convention the getters and
    // setters below follow.
    target->setAuditScript("", m_crossAudit.c_str());
    target->setCalcScript("", m_crossCalc.c_str());
    target->setCommonScript(m_common.c_str());
    target->setCalcSequence(m_sequence);
    // Only tables with an entry here are written; for others the target gets no call.
    for (const auto& [table, text] : m_audit)
        target->setAuditScript(table.c_str(), text.c_str());
    for (const auto& [table, text] : m_calc)
        target->setCalcScript(table.c_str(), text.c_str());
}

std::string MemorySuite::getAuditScript(const char* table)
{
    return table && *table ? SuiteEntry(m_audit, table) : m_crossAudit;
}

std::string MemorySuite::getCalcScript(const char* table)
{
    return table && *table ? SuiteEntry(m_calc, table) : m_crossCalc;
}

// A null or empty table name selects the cross-table script. Null text is stored as "", and the
// table keeps its entry, so copyTo still hands the empty text on.
void MemorySuite::setAuditScript(const char* table, const char* text)
{
    (table && *table ? m_audit[table] : m_crossAudit) = text ? text : "";
}

void MemorySuite::setCalcScript(const char* table, const char* text)
{
    (table && *table ? m_calc[table] : m_crossCalc) = text ? text : "";
}

}  // namespace ReportTest
