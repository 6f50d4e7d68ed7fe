#pragma once

// The undoable edits of the heading lines and the total line of a
// transcription template (rows for kind 2, columns for kind 3).
//
// A command records its undo state when it is built, so the members of one
// step are built where the table already looks as they expect: the total is
// one command that builds each member right before it runs it, and the
// serial step deletes its lines bottom up, each deletion built before the
// step runs (deleting a lower line never moves an upper one).

#include <memory>

#include "query/QueryExport.h"
#include "table/Command.h"

class CTable;

namespace Query {

class CommandTotalMembers;

// Inserts a line at the index, clears its no-data mark, sets the total mark
// (RC_FLAG1) and writes "合计" into its first cell (row 0 of a total
// column, column 0 of a total row). Undone as one step.
class QUERY_API CommandAddTotalLine : public ZelkorTable::Command {
public:
    CommandAddTotalLine(CTable* table, bool rows, int index);
    ~CommandAddTotalLine() override;

    std::string Name() const override { return "合计"; }
    void Execute() override;
    void Unexecute() override;

private:
    CTable* m_pTable;
    bool m_bRows;
    int m_nIndex;
    std::unique_ptr<CommandTotalMembers> m_pMembers;
};

// The step "serial": from count lines at index 0 to wanted; null when they
// are the same. Inserts the lines at 0, or deletes the lines k-1, …, 0
// (k = count - wanted) in that order.
QUERY_API std::unique_ptr<ZelkorTable::Command> MakeSerialCommand(CTable* table, bool rows, int count, int wanted);

}  // namespace Query
