#pragma once

// The demo task opened for data entry, with a recording host and message
// sink, for the tests of the task menus' commands; and scripted answers of
// the dialog stand-ins.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "client/document/QuorbinDocFrame.h"
#include "client/document/TaskWindowCommands.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandTarget.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace DocTest {

// Answers the stand-in dialog Dlg with a function for the scope's life.
template <class Dlg>
class ScriptedDialog {
public:
    explicit ScriptedDialog(std::function<int(Dlg&)> answer)
    {
        s_answer = std::move(answer);
        Dlg::s_pRunner = [](Dlg& dialog) {
            ++s_calls;
            return s_answer(dialog);
        };
        s_calls = 0;
    }
    ~ScriptedDialog()
    {
        Dlg::s_pRunner = nullptr;
        s_answer = nullptr;
    }
    ScriptedDialog(const ScriptedDialog&) = delete;
    ScriptedDialog& operator=(const ScriptedDialog&) = delete;
    static int Calls() { return s_calls; }

private:
    inline static std::function<int(Dlg&)> s_answer;
    inline static int s_calls = 0;
};

// The commands of the table whose handlers the rooms above the document
// give (TaskWindowCommands.h), each answered for the scope's life by a
// handler that counts its runs: the table's own rules decide.
class StubWindowCommands {
public:
    StubWindowCommands()
    {
        for (unsigned id : kIds)
            CTaskWindowCommands::Set(id, [this](CQuorbinDoc&, unsigned) { ++runs; });
    }
    ~StubWindowCommands()
    {
        for (unsigned id : kIds)
            CTaskWindowCommands::Remove(id);
    }
    StubWindowCommands(const StubWindowCommands&) = delete;
    StubWindowCommands& operator=(const StubWindowCommands&) = delete;

    static constexpr unsigned kIds[] = {40791, 123,   33653, 40531, 1156,  40382, 40619, 40437, 40544, 40384, 40385,
                                        40711, 40713, 40712, 215,   214,   40530, 33646, 33652, 40564, 40569};
    int runs = 0;
};

struct CommandTask {
    DemoFolder demo;
    RecordingHost host;
    CQuorbinDoc doc;
    RecordingMessageSink sink;

    CommandTask()
    {
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        Forget();
    }
    void Forget()
    {
        sink.Clear();
        host.unitMessages.clear();
        host.paneMessages.clear();
    }
    bool Run(unsigned id) { return doc.GetFrameDocument().OnCommand(id); }
    CommandState Update(unsigned id)
    {
        CommandState state;
        state.id = id;
        EXPECT_TRUE(doc.GetFrameDocument().OnUpdateCommand(state)) << id;
        return state;
    }
    IUnitManager& Units() { return *doc.GetUnitManager(); }
    // A unit made current with its data loaded.
    void Show(const std::string& key)
    {
        doc.SetCurrentUnitKey(key);
        doc.ClearAllTables();
        ASSERT_EQ(doc.LoadUnitData(), 1) << key;
    }
    // A figure of a unit as stored: 货币资金 期末数 of T01 by default.
    double Figure(const std::string& key, const char* table = "T01", int row = 1, int col = 2)
    {
        const std::string current = doc.GetCurrentUnitKey();
        Show(key);
        const std::string text = doc.FindTable(table)->GetCellValue(row, col);
        if (!current.empty() && doc.GetUnitManager()->IsUnitExisted(current.c_str()))
            Show(current);
        return text.empty() ? 0 : std::stod(text);
    }
};

}  // namespace DocTest
