#pragma once

// Tables as script objects for the tests: a fixture that registers table
// objects (and, when asked, the audit object) in its engine, and helpers
// that shape cells.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "script/AuditResult.h"
#include "script/ScriptAudit.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "table/Cell.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace TableScriptTest {

// Style keys: "a" data type ("text"), "d" decimals.
inline void Shape(CTable& table, int row, int col, std::map<std::string, std::string> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key.c_str(), value.c_str());
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

// Head row 0 and head column 0 around rows x cols data cells, so that a
// logical row or column n is physical n.
inline std::unique_ptr<CTable> MakeTable(const char* id, int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id, "测试表");
    table->OnNewTable(rows, cols, 1, 1);
    return table;
}

// A table object that counts its instances.
class CountedTable : public CScriptTable {
public:
    explicit CountedTable(CTable* table) : CScriptTable(table) { ++s_alive; }
    ~CountedTable() override { --s_alive; }
    static int s_alive;
};

inline int CountedTable::s_alive = 0;

class TableEngineTest : public EngineTest {
protected:
    CScriptTable* Register(CTable& table)
    {
        auto* native = new CountedTable(&table);
        JSObject* obj = native->newJSObject(cx, global, native->getID().c_str());
        EXPECT_NE(nullptr, obj);
        CScriptProxy::pushObject(cx, obj, native);
        return native;
    }

    CScriptAudit* RegisterAudit()
    {
        auto* native = new CScriptAudit;
        JSObject* obj = native->newJSObject(cx, global, "audit");
        EXPECT_NE(nullptr, obj);
        CScriptProxy::pushObject(cx, obj, native);
        return native;
    }

    // Runs the text, then "'went on'": the value's text, or "<failed>".
    std::string Run(const std::string& text) { return Eval((text + "\n;'went on'").c_str()); }

    std::string Value(const CTable& table, int row, int col) const
    {
        return table.GetCellValue(row, col);
    }
};

// The messages of a result as text: "message@col,row;col,row" each.
inline std::vector<std::string> Describe(const std::vector<CAuditResult::AuditInfo*>& infos)
{
    std::vector<std::string> lines;
    for (const CAuditResult::AuditInfo* info : infos) {
        std::string line = info->m_strMsg + "@";
        for (size_t i = 0; i < info->m_cells.size(); ++i) {
            line += (i ? ";" : "") + std::to_string(info->m_cells[i]->m_nCol) + "," +
                    std::to_string(info->m_cells[i]->m_nRow);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace TableScriptTest
