// The task scripts of the document: InitScripts binds the helper's engine to
// the tables and compiles the new-format formulas once; the calculation runs
// only execute what it compiled. A formula that does not compile is recorded
// with its first error and reported once, so that no check silently goes
// missing (the audit runs count it as an error).

#include "client/document/FhBaseDoc.h"

#include "client/document/DocScriptReporter.h"
#include "client/document/DocUnitTreeProxy.h"
#include "client/document/CompletionObjects.h"
#include "formula/CellFormulaManager.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/script/ScriptFhEngine.h"
#include "report/script/ScriptFhHelper.h"
#include "report/script/FormulaUtil.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"
#include "table/xml/TaskScript.h"
#include "platform/text/Text.h"

namespace {

// The source of a calculation formula: a text with "%script" compiles from
// that marker on, the formula part before it dropped.
std::string DocCalcSource(const std::string& text)
{
    const std::size_t marker = text.find("%script");
    if (marker == std::string::npos)
        return text;
    return "%script\r\n" + text.substr(marker + 7);
}

constexpr std::size_t kShownUncompiled = 20;

}  // namespace

bool CFhBaseDoc::IsScriptReady() const
{
    return m_pScriptHelper && m_pScriptHelper->IsReady();
}

bool CFhBaseDoc::IsUncompiled(const STFORMULA* formula) const
{
    for (const auto& entry : m_uncompiled)
        if (entry.first == formula)
            return true;
    return false;
}

void CFhBaseDoc::ForgetFormulaScripts()
{
    m_uncompiled.clear();
    if (!m_pNewTaskScript)
        return;
    for (STFORMULA* formula : m_pNewTaskScript->GetAllFormula())
        formula->script = nullptr;
}

void CFhBaseDoc::ExecuteFormula(const STFORMULA* formula)
{
    if (!formula->script || !IsScriptReady())
        return;
    // A failed run has shown its error; the next formula runs.
    (void)GetScriptEngine()->Execute(static_cast<CompiledScript*>(formula->script), nullptr);
}

void CFhBaseDoc::InitScripts(int /*flag*/)
{
    Mirelda::CCellFormulaManager::GetInstance()->Clear();
    ClearAllTables();
    Quarne::ClearCompletionObjects();
    // The scripts of the entries die with the engine's context.
    ForgetFormulaScripts();
    if (!m_pScriptHelper)
        return;
    if (!m_pScriptTree)
        m_pScriptTree = std::make_unique<DocUnitTreeProxy>(*this);
    m_pScriptHelper->InitScritpEngine(m_tables, m_pScriptDataSource.get(), m_pUnitManager.get(), m_pCurDatabase,
                                      m_pDictionFactory.get(), &m_taskInfo, m_pTaskScript.get(),
                                      m_pCurTaskTime.get(), this, m_pScriptTree.get());
    // After a failed initialisation the engine has shown its message; the
    // task then runs without scripts.
    if (!IsScriptReady())
        return;
    Quarne::RegisterTaskCompletionObjects(GetScriptEngine(), m_tables);
    if (!m_pNewTaskScript)
        return;

    CFormulaUtil util(GetFormulaCompiler(), GetScriptEngine());
    auto compile = [&](STFORMULA* formula, const std::string& source, bool audit) {
        CompiledScript* script = util.compileFormula(FindTable(formula->tableID), source, audit);
        if (util.GetLastErrors().empty()) {
            formula->script = script;
            return;
        }
        // What compiled of a formula with errors would run a part of it: the
        // formula runs not at all, and its audits count as failed.
        if (script)
            GetScriptEngine()->DestroyScript(script);
        m_uncompiled.emplace_back(formula, util.GetLastErrors().front());
    };
    for (STFORMULA* formula : m_pNewTaskScript->GetAllFormula(KIND_CALC)) {
        const std::string source = DocCalcSource(formula->formula);
        if (!source.empty())
            compile(formula, source, false);
    }
    for (STFORMULA* formula : m_pNewTaskScript->GetAllFormula(KIND_AUDIT)) {
        // Compare formulas are evaluated by the document itself.
        if (!formula->formula.empty() && formula->formula.find("compare(") == std::string::npos)
            compile(formula, formula->formula, true);
    }
    // Stored order, whatever the kind.
    std::vector<std::pair<const STFORMULA*, std::string>> ordered;
    for (const STFORMULA* formula : m_pNewTaskScript->GetAllFormula())
        for (const auto& entry : m_uncompiled)
            if (entry.first == formula)
                ordered.push_back(entry);
    m_uncompiled = std::move(ordered);

    CalculateAll();

    if (m_uncompiled.empty())
        return;
    std::string text = Format("共%d条公式编译出错，这些公式不会运算或审核:", static_cast<int>(m_uncompiled.size()));
    for (std::size_t i = 0; i < m_uncompiled.size() && i < kShownUncompiled; ++i) {
        const STFORMULA* formula = m_uncompiled[i].first;
        text += "\n[" + (formula->tableID.empty() ? std::string("表间") : formula->tableID) + "] " +
                formula->formula + "\n    " + m_uncompiled[i].second;
    }
    if (m_uncompiled.size() > kShownUncompiled)
        text += "\n……";
    (void)MessageBox(text, {}, MB_OK | MB_ICONWARNING);
}

void CFhBaseDoc::CalculateTable(const char* tableID)
{
    if (!IsScriptReady() || !m_pNewTaskScript)
        return;
    DocScriptReporter reporter;
    for (const STFORMULA* formula : m_pNewTaskScript->GetTableFormulas(tableID ? tableID : "", KIND_CALC))
        ExecuteFormula(formula);
}

void CFhBaseDoc::CalculateTableWithScripts(const char* tableID, std::vector<STFORMULA*> formulas)
{
    if (!IsScriptReady())
        return;
    const std::string id = tableID ? tableID : "";
    DocScriptReporter reporter;
    for (const STFORMULA* formula : formulas)
        if (formula && formula->tableID == id)
            ExecuteFormula(formula);
}

void CFhBaseDoc::CalculateAll()
{
    if (!IsScriptReady() || !m_pNewTaskScript)
        return;
    const std::vector<STFORMULA*> formulas = m_pNewTaskScript->GetAllFormula(KIND_CALC);
    // The old-format sequence decides whether a sequence is walked; the
    // walk follows the new-format one (both come from one file).
    if (m_pTaskScript && !m_pTaskScript->getCalcSequence().empty()) {
        for (const std::string& entry : m_pNewTaskScript->getCalcSequence()) {
            const std::string id = Text::EqualsNoCase(entry, "calc") ? std::string() : entry;
            for (const STFORMULA* formula : formulas)
                if (formula->tableID == id)
                    ExecuteFormula(formula);
        }
        return;
    }
    for (const STFORMULA* formula : formulas)
        ExecuteFormula(formula);
}

void CFhBaseDoc::SetNewTaskScript(std::unique_ptr<CNewTaskScript> script)
{
    // The entries of the old list go with it; none may stay recorded.
    m_uncompiled.clear();
    m_pNewTaskScript = std::move(script);
}
