/*
 * Turns the text cells of mapping rows into the in-memory mapping of one table pair. Init sets the
 * tables, filter and key fields; AddField and AddFix then add to the same object, and a refused
 * row returns 1 and leaves it as it was. The SetTitles methods fall back on names stored earlier,
 * so those names must be set first.
 */
#include "plugins/template/TableMapping.h"

#include <cstdlib>

namespace ZvTemplate {

void CKeyMapping::AddKey(const std::string& sourceTable, const std::string& keyField, const std::string& sourceField)
{
    if (sourceTable.empty() || keyField.empty() || sourceField.empty())
        return;
    m_sourceKeys[sourceTable][keyField] = sourceField;
}

void CFieldMapping::SetTitles(const std::string& target, const std::string& source)
{
    m_targetTitle = target.empty() ? m_targetField : target;
    m_sourceTitle = source.empty() ? m_expression : source;
}

void CTableMapping::SetTitles(const std::string& target, const std::string& source)
{
    m_targetTitle = target.empty() ? m_targetTable : target;
    m_sourceTitle = source.empty() ? m_sourceTable : source;
}

int CTableMapping::Init(const std::string& target, const std::string& source, const std::string& filter,
                        const std::string& keyFields)
{
    if (target.empty() || source.empty())
        return 1;
    m_targetTable = target;
    m_sourceTable = source;
    if (!filter.empty())
        m_filter.Compile(filter);
    m_key.m_keyFields.clear();
    std::size_t start = 0;
    // The <= lets the pass after a trailing comma run on an empty rest: "A,,B," gives the pieces
    // A, "", B and "", and only A and B are kept.
    while (start <= keyFields.size()) {
        std::size_t comma = keyFields.find(',', start);
        std::string piece = keyFields.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty())
            m_key.m_keyFields.push_back(piece);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return 0;
}

int CTableMapping::AddField(const std::string& target, const std::string& expression,
                            const std::string& translateDict, const std::string& mode,
                            const std::string& validateDict)
{
    if (target.empty() || expression.empty())
        return 1;
    auto field = std::make_unique<CFieldMapping>();
    field->m_targetField = target;
    field->m_validateDict = validateDict;
    field->m_translateDict = translateDict;
    // An empty or non-numeric mode becomes 0, the same as the field's default.
    field->m_mode = std::atoi(mode.c_str());
    field->m_expression = expression;
    // Compiled before it is stored, so m_fields holds no field whose formula failed.
    if (field->m_engine.Compile(expression) != 0)
        return 1;
    m_fields.push_back(std::move(field));
    return 0;
}

int CTableMapping::AddFix(const std::string& fixTable, const std::string& rowCode, const std::string& number)
{
    if (fixTable.empty() || rowCode.empty())
        return 1;
    int n = std::atoi(number.c_str());
    // The first accepted row settles the fix table; after T01, a row for T02 is refused.
    if (m_fixTable.empty())
        m_fixTable = fixTable;
    else if (fixTable != m_fixTable)
        return 1;
    m_fixCodes.insert(rowCode);
    // A row code given again stays once in m_fixCodes, while its number is replaced by the later
    // one.
    m_fixNumbers[rowCode] = n;
    return 0;
}

}  // namespace ZvTemplate
