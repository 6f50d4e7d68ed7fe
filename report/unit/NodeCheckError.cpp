/*
 * Builds the report text of a failed node check; without a table its line still appears, ending in
 * empty brackets.
 */
#include "report/unit/NodeCheckError.h"

#include "table/Table.h"

std::string NodeCheckError::toString() const
{
    std::string text = "单位主键         ：" + m_strKey + "\n";
    text += "单位名称         ：" + m_strName + "\n";
    text += "第一张错误的表   ：";
    if (m_pTable)
        text += m_pTable->GetTableName() + "(" + m_pTable->GetTableID() + ")";
    else
        text += "()";
    text += "\n第一个错误的指标 ：" + m_strMessage;
    return text;
}
