/*
 * Turns the `calc_zj` rows of one catalogue into compiled scripts and finds the one for the record
 * the table shows. Load drops the previous set through the old engine, stores the new pointers and
 * calls ReadFormulas, which puts a method code into m_scripts or m_broken, never both. The lookups
 * read the code from the table at the moment of the call, so the caller must put the record in
 * place first.
 */
#include "asset/finance/ZheJiuFormulaSet.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "script/ScriptEngine.h"
#include "table/Table.h"

CZheJiuFormulaSet::CZheJiuFormulaSet() = default;

CZheJiuFormulaSet::~CZheJiuFormulaSet()
{
    Clear();
}

std::string CZheJiuFormulaSet::WrapFormula(const std::string& tableID, const std::string& formula)
{
    // The line break before the closing brace keeps a formula that ends in a // comment from
    // swallowing it.
    return "with(" + tableID + "){\n" + formula + "\n}";
}

void CZheJiuFormulaSet::Load(CTable* table, CScriptEngine* engine, int catalogue, mysqlpp::Connection* connection)
{
    // Must come before m_pEngine changes: the old scripts are destroyed through the engine that
    // compiled them.
    Clear();
    m_pTable = table;
    m_pEngine = engine;
    m_nCatalogue = catalogue;
    m_pConnection = connection;
    ReadFormulas();
}

void CZheJiuFormulaSet::ReadFormulas()
{
    if (!m_pConnection || !m_pTable || !m_pEngine)
        return;
    Authority::Guarded([this] {
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
            m_pConnection, "select method, `sql` from calc_zj where type = " + std::to_string(m_nCatalogue));
        const std::string id = m_pTable->GetTableID();
        for (const mysqlpp::Row& row : rows) {
            const std::string method = Tessilon::SqlFieldText(row[0]);
            const std::string formula = Tessilon::SqlFieldText(row[1]);
            // An empty formula is neither compiled nor marked broken; an earlier row of the same
            // code stays in force.
            if (formula.empty())
                continue;
            const std::string text = CScriptEngine::PredealScript(WrapFormula(id, formula));
            CompiledScript* script = m_pEngine->Compile(text.c_str(), id.c_str(), 0);
            // Done whether or not the new text compiled: a later row that fails leaves the code
            // broken rather than on its earlier formula.
            auto found = m_scripts.find(method);
            if (found != m_scripts.end()) {
                // A later row of the same code replaces the earlier one.
                m_pEngine->DestroyScript(found->second);
                m_scripts.erase(found);
            }
            if (script) {
                m_scripts[method] = script;
                m_broken.erase(method);
            } else {
                m_broken.insert(method);
            }
        }
    });
}

std::string CZheJiuFormulaSet::GetRowMethod() const
{
    int row = 0;
    int col = 0;
    if (!m_pTable || !m_pTable->GetCellByFieldName("FDZJFS", row, col))
        return {};
    return m_pTable->GetCellValue(row, col);
}

CompiledScript* CZheJiuFormulaSet::GetRowScript() const
{
    const std::string method = GetRowMethod();
    if (method.empty())
        return nullptr;
    auto found = m_scripts.find(method);
    return found == m_scripts.end() ? nullptr : found->second;
}

void CZheJiuFormulaSet::Clear()
{
    if (m_pEngine)
        for (auto& entry : m_scripts)
            m_pEngine->DestroyScript(entry.second);
    m_scripts.clear();
    m_broken.clear();
}
