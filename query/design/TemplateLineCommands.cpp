/*
 * Implements two undoable edits of a template's lines. The total line is made of small commands,
 * each created only once the previous one has run, since a command captures its undo state at
 * construction. The finished ones are kept in run order, so a redo replays them and an undo walks
 * them backwards. The serial step instead fills a macro up front and hands it to the caller unrun.
 */
#include "query/design/TemplateLineCommands.h"

#include <vector>

#include "table/CommandColOperation.h"
#include "table/CommandDeleteCol.h"
#include "table/CommandDeleteRow.h"
#include "table/CommandInsertCol.h"
#include "table/CommandInsertRow.h"
#include "table/CommandMacro.h"
#include "table/CommandRCFlag.h"
#include "table/CommandRowOperation.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace Query {

using ZelkorTable::Command;

// The members of a total, built as they run the first time.
class CommandTotalMembers {
public:
    std::vector<std::unique_ptr<Command>> done;
};

namespace {

// The text of one cell of the template, as the design writes it (also into a
// heading line, which takes no data).
class TotalTextMember : public Command {
public:
    TotalTextMember(CTable* table, int row, int col, const char* text)
        : m_pTable(table), m_nRow(row), m_nCol(col), m_strText(text)
    {
        // The old text is read here, so a member must be built after the line is inserted; built
        // earlier, it would record the text of whatever cell stood there.
        if (const CCell* cell = m_pTable->GetCellPtr(m_nRow, m_nCol))
            m_strOld = cell->GetText();
    }
    std::string Name() const override { return "合计"; }
    void Execute() override { Apply(m_strText); }
    void Unexecute() override { Apply(m_strOld); }

private:
    void Apply(const std::string& text)
    {
        if (m_pTable->GetCellPtr(m_nRow, m_nCol))
            m_pTable->GetCell(m_nRow, m_nCol).SetText(text);
    }
    CTable* m_pTable;
    int m_nRow;
    int m_nCol;
    std::string m_strText;
    std::string m_strOld;
};

// Takes ownership before running, so a command that throws is freed and does not join the list
// that undo walks.
void RunMember(CommandTotalMembers& members, Command* command)
{
    std::unique_ptr<Command> owned(command);
    owned->Execute();
    members.done.push_back(std::move(owned));
}

}  // namespace

CommandAddTotalLine::CommandAddTotalLine(CTable* table, bool rows, int index)
    : m_pTable(table), m_bRows(rows), m_nIndex(index)
{
}

// Defined here because the unique_ptr needs the complete CommandTotalMembers to delete it.
CommandAddTotalLine::~CommandAddTotalLine() = default;

void CommandAddTotalLine::Execute()
{
    if (m_pMembers) {
        for (auto& member : m_pMembers->done)
            member->Execute();
        return;
    }
    m_pMembers = std::make_unique<CommandTotalMembers>();
    CommandTotalMembers& members = *m_pMembers;
    if (m_bRows)
        RunMember(members, new ZelkorTable::CommandInsertRow(m_pTable, m_nIndex));
    else
        RunMember(members, new ZelkorTable::CommandInsertCol(m_pTable, m_nIndex));
    // Looked up after the insertion so that the new line counts. If the index is still out of
    // range, only the insertion stays recorded, and undo reverses just that.
    const ZmRCArray& lines = m_bRows ? m_pTable->GetRowArray() : m_pTable->GetColArray();
    if (m_nIndex < 0 || m_nIndex >= lines.GetSize())
        return;
    if (lines.GetAt(m_nIndex).IsEmpty()) {
        if (m_bRows)
            RunMember(members, new ZelkorTable::CommandRowOperation(m_pTable, m_nIndex, 0,
                                                                    ZelkorTable::CommandRowOperation::EMPTY));
        else
            RunMember(members, new ZelkorTable::CommandColOperation(m_pTable, m_nIndex, 0,
                                                                    ZelkorTable::CommandColOperation::EMPTY));
    }
    RunMember(members, new ZelkorTable::CommandRCFlag(m_pTable, m_bRows, m_nIndex, ZmRC::RC_FLAG1, true));
    // A total row at 3 gets its label in cell (3,0), a total column at 3 in cell (0,3).
    const int row = m_bRows ? m_nIndex : 0;
    const int col = m_bRows ? 0 : m_nIndex;
    RunMember(members, new TotalTextMember(m_pTable, row, col, "合计"));
}

void CommandAddTotalLine::Unexecute()
{
    if (!m_pMembers)
        return;
    // Newest first: text and marks must be undone while the line still exists, so the insertion
    // goes last.
    for (auto it = m_pMembers->done.rbegin(); it != m_pMembers->done.rend(); ++it)
        (*it)->Unexecute();
}

std::unique_ptr<Command> MakeSerialCommand(CTable* table, bool rows, int count, int wanted)
{
    if (!table || count == wanted || wanted < 0 || count < 0)
        return nullptr;
    auto macro = std::make_unique<ZelkorTable::CommandMacro>("serial");
    if (wanted > count) {
        // From 1 to 3, i takes 1 and 2: two insertions, both at 0, which push the existing line to
        // 2.
        for (int i = count; i < wanted; ++i) {
            if (rows)
                macro->Add(new ZelkorTable::CommandInsertRow(table, 0));
            else
                macro->Add(new ZelkorTable::CommandInsertCol(table, 0));
        }
    } else {
        for (int line = count - wanted - 1; line >= 0; --line) {
            if (rows)
                macro->Add(new ZelkorTable::CommandDeleteRow(table, line));
            else
                macro->Add(new ZelkorTable::CommandDeleteCol(table, line));
        }
    }
    return macro;
}

}  // namespace Query
