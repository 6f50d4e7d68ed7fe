#pragma once

// Dialog 136 "请选择查询条件(多个条件之间是与的关系)": the conditions of a
// query as a check list (1006). It reads "Conditions" (every condition,
// joined by "||") and "Condition" (the ticked ones, each in parentheses,
// joined by "and (") from the caller's properties and, on OK, writes both
// back; cancel writes nothing. An entry is ticked on opening when its text
// occurs anywhere in "Condition". "增加" (3) adds a condition made in the
// formula generator, ticked; "删除" (4) removes the selected one.
//
// Calling protocol: construct, SetTables and SetDictFactory (or neither: the
// query environment's are taken), set m_pProperties, DoModal, read the keys.

#include <memory>
#include <string>
#include <vector>

#include "query/QueryExport.h"

class CTable;
class IProperties;
class QDialog;
class QWidget;

namespace ZelkorTable {
class DictionFactory;
}

namespace Query {

class QUERY_API CDlgQueryConditions {
public:
    explicit CDlgQueryConditions(QWidget* parent = nullptr);
    virtual ~CDlgQueryConditions();
    CDlgQueryConditions(const CDlgQueryConditions&) = delete;
    CDlgQueryConditions& operator=(const CDlgQueryConditions&) = delete;

    void SetTables(std::vector<CTable*> tables) { m_tables = std::move(tables); }
    void SetDictFactory(ZelkorTable::DictionFactory* factory) { m_pDictFactory = factory; }

    // IDOK when the keys were written.
    int DoModal();
    QDialog* GetSafeHwnd() const;

    IProperties* m_pProperties = nullptr;  // not owned

    virtual bool OnInitDialog();
    void OnOK();
    void OnBnClickedAddCondition();
    void OnBnClickedDeleteCondition();

private:
    std::string m_strCondition;
    std::vector<CTable*> m_tables;
    ZelkorTable::DictionFactory* m_pDictFactory = nullptr;
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Query
