#pragma once

// Sets or clears one user bit (RC_FLAG1 … RC_FLAG4) of a row or column
// descriptor, such as the total mark of a query template. The constructor
// records the bit as it is; the undo puts that back. A line outside the grid
// changes nothing. The bits carry no layout, so no listener is told.

#include <cstdint>

#include "table/Command.h"

class CTable;

namespace ZelkorTable {

class GRIVANE_API CommandRCFlag : public Command {
public:
    CommandRCFlag(CTable* table, bool row, int line, std::uint32_t flag, bool on);

    std::string Name() const override { return "设置标记"; }
    void Execute() override;
    void Unexecute() override;

private:
    void Apply(bool on);

    CTable* m_pTable;
    bool m_bRow;
    int m_nLine;
    std::uint32_t m_nFlag;
    bool m_bOn;
    bool m_bOld = false;
};

} // namespace ZelkorTable
