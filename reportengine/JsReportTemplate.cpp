/*
 * Turns a report template's texts into compiled scripts and keeps them in maps keyed by design
 * table, and for data cells by table and then cell address. The report pass and the calculation
 * pass each fill their own fields, so they can run against different engines without disturbing
 * each other. The getters only look up what the last pass stored and answer null for anything
 * absent. A query therefore needs the same table and cell objects that were compiled.
 */
#include "reportengine/JsReportTemplate.h"

#include <cctype>
#include <string>
#include <vector>

#include "reportengine/ReportTemplate.h"
#include "script/ScriptEngine.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// The predealt text compiled; null without an engine or when it does not
// compile.
CompiledScript* CompileTemplateText(CScriptEngine* engine, const std::string& text, const char* fileName)
{
    if (!engine)
        return nullptr;
    const std::string predealt = CScriptEngine::PredealScript(text);
    return engine->Compile(predealt.c_str(), fileName, 0);
}

CompiledScript* FindTemplateScript(const std::map<const CTable*, CompiledScript*>& scripts, const CTable* table)
{
    // find, unlike operator[], adds no entry for an unknown table; a text that failed to compile
    // is stored as null and reads the same as a missing one.
    auto it = scripts.find(table);
    return it == scripts.end() ? nullptr : it->second;
}

// Changes only the bytes A to Z, whatever the locale: "Ab_1" becomes "ab_1".
std::string LowerAsciiId(const std::string& id)
{
    std::string out = id;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

JsReportTemplate::JsReportTemplate(ReportTemplate* source) : m_pTemplate(source) {}

JsReportTemplate::~JsReportTemplate()
{
    FreeCellScripts();
}

void JsReportTemplate::CompileReportScripts(CScriptEngine* engine)
{
    // Dropped before the template check, so that a run without a template leaves no pointers into
    // an earlier engine.
    m_pCommonScript = nullptr;
    m_conditions.clear();
    FreeCellScripts();
    if (!m_pTemplate)
        return;

    const std::string common = m_pTemplate->GetCommonScript();
    if (!common.empty())
        m_pCommonScript = CompileTemplateText(engine, common, nullptr);

    std::vector<const CTable*> tables;
    m_pTemplate->GetTemplates(tables);
    // A blank condition is compiled as it is: only an empty one is skipped.
    for (const CTable* table : tables) {
        const std::string condition = m_pTemplate->GetTemplateCondition(table);
        if (!condition.empty())
            m_conditions[table] = CompileTemplateText(engine, condition, nullptr);
    }

    for (const CTable* table : tables) {
        auto& cells = m_cellScripts[table];
        // A fresh map even for a null table or one without scripts; a table listed twice starts
        // over instead of mixing entries.
        cells = std::make_unique<CellScripts>();
        if (!table)
            continue;
        // Both counts are read on every pass, as the table may be bound.
        for (int row = 0; row < table->GetRowCount(); ++row) {
            for (int col = 0; col < table->GetColumnCount(); ++col) {
                const CCell* cell = table->GetCellPtr(row, col);
                if (!cell || !cell->IsEffective() || !cell->IsStore())
                    continue;
                const std::string text = CellScriptText(table, row, col);
                if (text.empty())
                    continue;
                // CellScriptText has already predealt the text, so it goes straight to Compile;
                // CompileTemplateText would predeal it a second time. Failures are not stored.
                if (CompiledScript* script = engine ? engine->Compile(text.c_str(), "", 0) : nullptr)
                    (*cells)[cell] = script;
            }
        }
    }
}

void JsReportTemplate::CompileCalcScripts(CScriptEngine* engine)
{
    m_pCommonCalcScript = nullptr;
    m_calcScripts.clear();
    if (!m_pTemplate)
        return;

    const std::string common = m_pTemplate->GetCommonCalcScript();
    if (!common.empty())
        m_pCommonCalcScript = CompileTemplateText(engine, common, nullptr);

    std::vector<const CTable*> tables;
    m_pTemplate->GetTemplates(tables);
    for (const CTable* table : tables) {
        const std::string calc = m_pTemplate->GetTemplateCalcScript(table);
        if (calc.empty() || !table)
            continue;
        // The table's own cells, rows and properties are reachable without its
        // name; the result table is registered under the same lower-case ID.
        const std::string wrapped = "with(" + LowerAsciiId(table->GetTableID()) + "){\n" + calc + "\n}";
        // With ID "T1" and text "a=1" the engine gets "with(t1){", "a=1" and "}" on three lines,
        // predealt as a whole. The break before the brace keeps a closing // comment from
        // swallowing it.
        m_calcScripts[table] = CompileTemplateText(engine, wrapped, nullptr);
    }
}

// Only leading blanks go: "  a+1 " is predealt as "a+1 ". The cast matters because isspace is
// undefined for negative char values, which bytes of multibyte text can be.
std::string JsReportTemplate::CellScriptText(const CTable* table, int row, int col)
{
    const std::string value = table->GetCellValue(row, col);
    std::size_t start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start])))
        ++start;
    if (start == value.size())
        return {};
    return CScriptEngine::PredealScript(value.substr(start));
}

CompiledScript* JsReportTemplate::GetCommonScript() const
{
    return m_pCommonScript;
}

CompiledScript* JsReportTemplate::GetTemplateCondition(const CTable* table) const
{
    return FindTemplateScript(m_conditions, table);
}

CompiledScript* JsReportTemplate::GetCellScript(const CTable* table, const CCell* cell) const
{
    auto it = m_cellScripts.find(table);
    if (it == m_cellScripts.end() || !it->second)
        return nullptr;
    auto found = it->second->find(cell);
    return found == it->second->end() ? nullptr : found->second;
}

CompiledScript* JsReportTemplate::GetCommonCalcScript() const
{
    return m_pCommonCalcScript;
}

CompiledScript* JsReportTemplate::GetTemplateCalcScript(const CTable* table) const
{
    return FindTemplateScript(m_calcScripts, table);
}

void JsReportTemplate::FreeCellScripts()
{
    // Destroys the inner maps through their unique_ptr; the scripts they point to stay with their
    // engine.
    m_cellScripts.clear();
}
