/*
 * Gives the editor tests real Qt windows and a real table, and keeps what reaches them in plain
 * vectors in order of arrival, so that a test can compare a whole run at once. App has to be
 * called before any of the windows is constructed. The recorders do not clear their vectors, so
 * the results of several edits within one test add up.
 */
#pragma once

// Shared pieces of the editor tests: the application, a parent window that
// writes down the keys it gets, a listener that writes down how edits end,
// and a table whose cell (0, 0) takes style keys.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/qt/CommandHook.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/editor/CellEditor.h"
#include "table/editor/CellEditorListener.h"

namespace EditorTest {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static. Later calls return the same object, since Qt allows only one at a time.
inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "grivane_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class RecordingParent : public QWidget {
public:
    RecordingParent()
    {
        resize(800, 600);
        show();
        activateWindow();
    }
    std::vector<int> keys;

protected:
    // Qt passes a key that a child widget ignores on to its parent, so this also records the keys
    // an editor lets through.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// A parent that also takes the commands and notifications of its children.
class RecordingHookParent : public RecordingParent, public CommandHook {
public:
    bool OnChildCommand(QWidget*, unsigned id, int code) override
    {
        commands.push_back(id);
        codes.push_back(code);
        return true;
    }
    long OnChildNotify(const NotifyHeader& header, void* record) override
    {
        notifications.push_back(header.code);
        // Calling an empty std::function throws, so a test that sets no handler needs this check.
        if (onNotify)
            onNotify(header, record);
        return 0;
    }
    std::vector<unsigned> commands;
    std::vector<int> codes;
    std::vector<int> notifications;
    std::function<void(const NotifyHeader&, void*)> onNotify;
};

class RecordingListener : public ZelkorTable::CellEditorListener {
public:
    void OnEditingCanceled(ZelkorTable::CellEditor*) override { events.push_back("cancel"); }
    void OnEditingStoped(ZelkorTable::CellEditor* editor) override
    {
        // The value is read while the notice is being delivered, so the entry keeps what the
        // editor held at that moment, as in stop:200.
        events.push_back("stop:" + editor->GetValue());
    }
    std::vector<std::string> events;
};

inline std::unique_ptr<CTable> MakeTable(int rows = 2, int cols = 2)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    table->OnNewTable(rows, cols, 0, 0);
    return table;
}

inline void StyleCell(CTable& table, int row, int col, const std::map<std::string, std::string>& keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value.c_str());
    CCell& cell = table.GetCell(row, col);
    cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), bag, nullptr));
}

} // namespace EditorTest
