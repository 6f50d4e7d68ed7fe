#pragma once

// The in-memory form of a conversion mapping file: one CTableMapping per
// table block (target and source table, filter, field mappings, fix rows,
// key mapping). Names are UTF-8, as the DBF library gives them.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugins/template/DbfFormulaEngine.h"

namespace ZvTemplate {

class CFieldMapping {
public:
    std::string m_targetField;
    std::string m_translateDict;
    std::string m_validateDict;
    int m_mode = 0;
    CDbfFormulaEngine m_engine;
    std::string m_expression;  // the formula as the mapping file writes it
    // The names a report shows for the target field and the source value:
    // the given ones, else the field's name and the formula's text.
    void SetTitles(const std::string& target, const std::string& source);
    std::string m_targetTitle;
    std::string m_sourceTitle;
    // Filled by binding at load time.
    int m_targetPos = -1;
    int m_valueKind = 0;
};

class CKeyMapping {
public:
    // Nothing when any of the three is empty; a later row replaces an
    // earlier one.
    void AddKey(const std::string& sourceTable, const std::string& keyField, const std::string& sourceField);

    std::vector<std::string> m_keyFields;
    std::map<std::string, std::map<std::string, std::string>> m_sourceKeys;
};

class CTableMapping {
public:
    // 0 accepted, 1 when target or source is empty. A filter that does not
    // compile means no filter.
    int Init(const std::string& target, const std::string& source, const std::string& filter,
             const std::string& keyFields);
    // Fields 1 to 5 of a field row: 0 accepted, 1 rejected.
    int AddField(const std::string& target, const std::string& expression, const std::string& translateDict,
                 const std::string& mode, const std::string& validateDict);
    // Fields 1 to 3 of a fix row: 0 accepted, 1 rejected.
    int AddFix(const std::string& fixTable, const std::string& rowCode, const std::string& number);

    std::string m_targetTable;
    std::string m_sourceTable;
    CDbfFormulaEngine m_filter;
    std::vector<std::unique_ptr<CFieldMapping>> m_fields;
    std::string m_fixTable;
    std::set<std::string> m_fixCodes;
    std::map<std::string, int> m_fixNumbers;
    CKeyMapping m_key;
    bool m_targetFloating = false;
    // The names a report shows for the target and the source table: the
    // given ones, else the tables' names.
    void SetTitles(const std::string& target, const std::string& source);
    std::string m_targetTitle;
    std::string m_sourceTitle;
};

}  // namespace ZvTemplate
