// Undo and redo: list movement, ownership and macros.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "table/CommandMacro.h"
#include "table/CommandQueue.h"

using ZelkorTable::Command;
using ZelkorTable::CommandMacro;
using ZelkorTable::CommandQueue;

namespace {

// Recorders write here even from their destructors, so each test declares its log before the queue
// or macro that owns them.
struct Log {
    std::vector<std::string> calls;
    std::vector<std::string> deleted;
};

class Recorder : public Command {
public:
    Recorder(Log& log, std::string name, bool throwOnUndo = false)
        : m_log(log), m_name(std::move(name)), m_throw(throwOnUndo) {}
    ~Recorder() override { m_log.deleted.push_back(m_name); }
    std::string Name() const override { return m_name; }
    void Execute() override { m_log.calls.push_back("do " + m_name); }
    // Throws before anything is logged, so a failed undo leaves no entry in calls.
    void Unexecute() override
    {
        if (m_throw)
            throw std::out_of_range("undo");
        m_log.calls.push_back("undo " + m_name);
    }

private:
    Log& m_log;
    std::string m_name;
    bool m_throw;
};

using Calls = std::vector<std::string>;

TEST(CommandQueueTest, EmptyQueueDoesNothing)
{
    CommandQueue q;
    q.Undo();
    q.Redo();
    EXPECT_EQ(q.CanUndo(), 0);
    EXPECT_EQ(q.CanRedo(), 0);
}

TEST(CommandQueueTest, RedoAfterTwoUndosAndNewCommandDropsRedo)
{
    Log log;
    CommandQueue q;
    // The queue takes ownership of the command and deletes it itself; the log of deletions shows
    // when.
    q.Add(new Recorder(log, "A"));  // Add does not execute
    q.Add(new Recorder(log, "B"));
    EXPECT_TRUE(log.calls.empty());
    q.Undo();
    q.Undo();
    EXPECT_EQ(q.CanUndo(), 0);
    // A was undone last, so it is the first to come back; B stays on the redo list.
    q.Redo();
    EXPECT_EQ(log.calls, (Calls{"undo B", "undo A", "do A"}));
    EXPECT_NE(q.CanRedo(), 0);
    EXPECT_NE(q.CanUndo(), 0);

    q.Add(new Recorder(log, "C"));
    // Only B was still waiting to be redone. A is back on the undo list and survives, as the
    // second undo below shows.
    EXPECT_EQ(log.deleted, (Calls{"B"}));
    EXPECT_EQ(q.CanRedo(), 0);
    q.Undo();
    q.Undo();
    EXPECT_EQ(log.calls, (Calls{"undo B", "undo A", "do A", "undo C", "undo A"}));
}

TEST(CommandQueueTest, RedoOrderIsStackOrder)
{
    Log log;
    CommandQueue q;
    for (const char* n : {"A", "B", "C"})
        q.Add(new Recorder(log, n));
    q.Undo();
    q.Undo();
    q.Redo();
    q.Redo();
    EXPECT_EQ(log.calls, (Calls{"undo C", "undo B", "do B", "do C"}));
}

TEST(CommandQueueTest, ClearAndDestructionDeleteEverything)
{
    Log log;
    {
        CommandQueue q;
        q.Add(new Recorder(log, "A"));
        q.Add(new Recorder(log, "B"));
        q.Undo();
        q.Clear();
        EXPECT_EQ(log.deleted, (Calls{"B", "A"}));  // the redo list first
        EXPECT_EQ(q.CanUndo(), 0);
        EXPECT_EQ(q.CanRedo(), 0);
        q.Add(new Recorder(log, "C"));
    }
    EXPECT_EQ(log.deleted, (Calls{"B", "A", "C"}));
    EXPECT_EQ(log.calls, (Calls{"undo B"}));  // deleting never undoes
}

TEST(CommandQueueTest, FailedUndoKeepsTheCommand)
{
    Log log;
    CommandQueue q;
    q.Add(new Recorder(log, "A", true));
    // The exception reaches the caller, and the command stays on the undo list: it is neither
    // moved to the redo list nor deleted.
    EXPECT_THROW(q.Undo(), std::out_of_range);
    EXPECT_NE(q.CanUndo(), 0);
    EXPECT_EQ(q.CanRedo(), 0);
    EXPECT_TRUE(log.deleted.empty());
}

TEST(CommandMacroTest, RunsInOrderUndoesInReverse)
{
    Log log;
    CommandQueue q;
    auto* macro = new CommandMacro("设置");
    for (const char* n : {"A", "B", "C"})
        macro->Add(new Recorder(log, n));
    EXPECT_EQ(macro->Name(), "设置");
    // Run by hand first, because adding to the queue does not execute. From Add on the macro
    // belongs to the queue, and its commands belong to the macro.
    macro->Execute();
    q.Add(macro);
    q.Undo();
    q.Redo();
    EXPECT_EQ(log.calls, (Calls{"do A", "do B", "do C", "undo C", "undo B", "undo A", "do A", "do B", "do C"}));
}

TEST(CommandMacroTest, UnexecutedMacroDeletesWithoutCalling)
{
    Log log;
    {
        // Lives on the stack, outside a queue, so the end of the block shows the macro deleting
        // its own commands. A null name reads as an empty one.
        CommandMacro macro(nullptr);
        macro.Add(new Recorder(log, "A"));
        macro.Add(new Recorder(log, "B"));
        EXPECT_EQ(macro.Name(), "");
    }
    EXPECT_TRUE(log.calls.empty());
    // Only the number of deletions is checked, not their order.
    EXPECT_EQ(log.deleted.size(), 2u);
}

}  // namespace
