/*
 * Creates the tree builder that a numeric type code asks for. The low three bits pick the branch,
 * and for dictionaries the bits above them are matched against the cover table's cells to find the
 * database field to group by. A missing document or unit manager ends in null before any branch is
 * tried.
 */
#include "client/document/UnitTreeBuilerFactory.h"

#include <charconv>

#include "client/document/FhBaseDoc.h"
#include "client/document/UnitTreeBuilderByDict.h"
#include "client/document/UnitTreeBuilderBySumSchema.h"
#include "report/ui/DefaultUnitTreeBuilder.h"
#include "table/Table.h"

namespace {

// The dictionary name read as a whole decimal number.
bool DictionNameIs(const std::string& name, unsigned number)
{
    unsigned value = 0;
    const char* end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data(), end, value);
    // Requiring at == end rejects trailing text, so "12a" is not 12, while "012" does equal 12.
    return error == std::errc() && at == end && !name.empty() && value == number;
}

}  // namespace

IUnitTreeBuilder* CUnitTreeBuilerFactory::CreateBuilder(unsigned type)
{
    if (!m_pDocument || !m_pDocument->GetUnitManager())
        return nullptr;
    switch (type & 7) {
    case 0:
        return new CDefaultUnitTreeBuilder(m_pDocument->GetUnitManager(), "");
    case 1:
        return new CUnitTreeBuilderBySumSchema(m_pDocument, m_pDocument->GetSumSchema());
    case 2: {
        // For example, 98 is 12 * 8 + 2: kind 2 with dictionary number 12.
        const unsigned number = type >> 3;
        CTable* cover = m_pDocument->GetCoverTable();
        if (!cover)
            return nullptr;
        // Cells are searched row by row and the first match decides the field, even if later cells
        // use the same dictionary.
        for (int row = 0; row < cover->GetRowCount(); ++row)
            for (int col = 0; col < cover->GetColumnCount(); ++col) {
                const CCell& cell = cover->GetCell(row, col);
                if (cell.IsDictionInputType() && DictionNameIs(cell.GetDictName(), number))
                    return new CUnitTreeBuilderByDict(m_pDocument, cover->GetCellDBFieldName(row, col),
                                                      static_cast<int>(number));
            }
        return nullptr;
    }
    default:
        return nullptr;
    }
}
