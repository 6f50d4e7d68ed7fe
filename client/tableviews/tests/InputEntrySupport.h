#pragma once

// The demo task in data entry with a data-entry window over it, for the
// tests of the window, its views and listeners: the document's host hands
// the window out as the program's main frame would, and the window closes
// before the document goes.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/InputModesManager.h"
#include "client/document/TaskDocumentHost.h"
#include "client/tableviews/TabControls.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/tableviews/InputTableView.h"
#include "common/config/Config.h"
#include "report/formulaset/NewTaskScript.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageSink.h"
#include "table/CommandSetCellValue.h"
#include "table/Table.h"

namespace InputEntryTest {

struct EntryHost : CTaskDocumentHost {
    Config settings;
    CInputWindowLink* window = nullptr;
    std::vector<CAuditResult*> kept;
    void SetStatusPaneText(int, const std::string&) override {}
    void SendFrameCommand(unsigned) override {}
    void UpdateFrameTitle() override {}
    void RepaintMainWindow() override {}
    int GetMoneyUnitIndex() const override { return -1; }
    void SetMoneyUnitIndex(int) override {}
    Config* GetGlobalConfig() override { return &settings; }
    void SaveGlobalConfig() override {}
    void AddToRecentFileList(const std::string&) override {}
    CInputWindowLink* GetInputWindow() override { return window; }
};

struct Entry {
    ZkTest::TempDir dir;
    RecordingMessageSink sink;
    EntryHost host;
    CQuorbinDoc doc;
    std::unique_ptr<Quarne::CInputChildFrame> frame;
    // A window dialog that a test did not expect is closed (and counted)
    // rather than waiting for a click.
    QTimer closer;
    int closedDialogs = 0;

    // Extra lines for config.properties; audit formulas compile with the
    // task's when given before data entry.
    explicit Entry(const std::string& config = {}, const std::vector<std::pair<std::string, std::string>>& audits = {})
    {
        std::string error;
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.path.string(), &error)) << error;
        if (!config.empty()) {
            std::ofstream out(dir.path / "config.properties", std::ios::app | std::ios::binary);
            out << "\n" << config << "\n";
        }
        doc.SetHost(&host);
        EXPECT_TRUE(doc.OnOpenTask((dir.path / "demo.kvt").string()));
        for (const auto& [table, text] : audits)
            doc.GetNewTaskScript()->AddFormula(table, KIND_AUDIT, text);
        EXPECT_EQ(doc.EnterDataMode(doc.GetMode()), 1);
        frame = std::make_unique<Quarne::CInputChildFrame>(doc);
        host.window = frame.get();
        frame->resize(900, 600);
        doc.GetOptions().bNeedSaveModifiedWhenShiftItem = 0;
        sink.Clear();
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++closedDialogs;
                dialog->reject();
            }
        });
        closer.start();
    }
    ~Entry()
    {
        host.window = nullptr;
        frame->close();
        frame.reset();
    }
    Quarne::CInputTableView& View() { return *frame->GetInputView(); }
    CTable* Table(const char* id) { return doc.FindTable(id); }
    // A pick of the unit in a unit pane: current, then hint 1.
    void Pick(const std::string& key)
    {
        doc.SetCurrentUnitKey(key);
        doc.UpdateAllViews(nullptr, 1);
    }
    // A value typed into the grid: one table command, which fires the event.
    static void Type(CTable* table, int row, int col, const std::string& text)
    {
        table->Execute(new ZelkorTable::CommandSetCellValue(table, row, col, text.c_str()));
    }
    std::vector<std::string> TabTexts()
    {
        std::vector<std::string> texts;
        CZelkorTabCtrl* tabs = frame->GetTabControl();
        for (int i = 0; i < tabs->count(); ++i)
            texts.push_back(tabs->tabText(i).toStdString());
        return texts;
    }
    int TabOf(const char* id)
    {
        CZelkorTabCtrl* tabs = frame->GetTabControl();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->GetTable(i) != nullptr && tabs->GetTable(i)->GetTableID() == id)
                return i;
        return -1;
    }
};

}  // namespace InputEntryTest
