/*
 * A test creates a DemoFolder, passes Task() to CQuorbinDoc::OnOpenTask and, when it cares about
 * the surrounding program, installs a RecordingHost with SetHost before opening. The host stores
 * the document's calls in public fields that the test reads afterwards, and answers dialogs
 * through functions the test may fill in. DemoFolder also makes sure that a QApplication exists,
 * so tests need no setup of their own for it.
 */
#pragma once

// Task folders for the document's tests: the demo task made by the demo
// maker in a temporary folder, and a host that records what the document
// asks of the program.

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "client/demo/DemoTask.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "common/config/Config.h"
#include "platform/testsupport/TestSupport.h"

namespace DocTest {

// The progress windows of data entry need an application object.
inline void EnsureApplication()
{
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // locals would dangle. The application itself is left alive until the process ends.
        static int argc = 1;
        static char name[] = "quarne_doc_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

struct RecordingHost : CTaskDocumentHost {
    // There are panes 0 to 4. Any other index makes at() throw, which fails the test instead of
    // writing out of bounds.
    std::vector<std::string> panes = std::vector<std::string>(5);
    std::vector<unsigned> commands;
    std::vector<std::string> recent;
    // Getter and setter share this field, so the document reads back the index it set. The
    // starting value of -1 stands for no choice made.
    int moneyIndex = -1;
    Config settings;

    void SetStatusPaneText(int pane, const std::string& text) override { panes.at(pane) = text; }
    void SendFrameCommand(unsigned id) override { commands.push_back(id); }
    void UpdateFrameTitle() override {}
    void RepaintMainWindow() override {}
    int GetMoneyUnitIndex() const override { return moneyIndex; }
    void SetMoneyUnitIndex(int index) override { moneyIndex = index; }
    // The document receives a pointer into this host, so the host must outlive its use by the
    // document.
    Config* GetGlobalConfig() override { return &settings; }
    void SaveGlobalConfig() override {}
    // The newest path goes to the front.
    void AddToRecentFileList(const std::string& path) override { recent.insert(recent.begin(), path); }

    // Messages to the unit panes and to every pane, as "1124(0,1)".
    std::vector<std::string> unitMessages;
    std::vector<std::string> paneMessages;
    int switchAllowed = 1;
    std::string switchPrompt;
    CTable* selected = nullptr;
    long SendToUnitPanes(unsigned message, unsigned long wParam, long lParam) override
    {
        unitMessages.push_back(std::to_string(message) + "(" + std::to_string(wParam) + "," +
                               std::to_string(lParam) + ")");
        return 0;
    }
    void SendToAllPanes(unsigned message, unsigned long wParam, long lParam) override
    {
        paneMessages.push_back(std::to_string(message) + "(" + std::to_string(wParam) + "," +
                               std::to_string(lParam) + ")");
    }
    void SetTableSwitchAllowed(int allowed, const std::string& prompt) override
    {
        switchAllowed = allowed;
        switchPrompt = prompt;
    }
    void SelectInputTable(CTable* table) override { selected = table; }

    // The money-unit dialog answers through this function; Cancel without.
    std::function<bool(int& decimals, int& unit, int baseUnit)> precisionDialog;
    bool RunPrecisionConvertDialog(int& decimals, int& unit, int baseUnit) override
    {
        // An empty std::function converts to false, which ends the expression before the call that
        // would otherwise throw.
        return precisionDialog && precisionDialog(decimals, unit, baseUnit);
    }
    // The sort-cell dialog answers through this function; Cancel without.
    std::function<bool(CTable& table, std::string& field, int& ascending)> sortDialog;
    bool RunUnitTreeSortDialog(CTable& table, std::string& field, int& ascending) override
    {
        return sortDialog && sortDialog(table, field, ascending);
    }
    QWidget* mainWindow = nullptr;
    QWidget* GetMainWindow() override { return mainWindow; }
    // The upload wizard runs this function.
    std::function<void(CFhBaseDoc&, const std::string&, const std::list<std::string>&)> uploadWizard;
    void RunUploadWizard(CFhBaseDoc& document, const std::string& unitName,
                         const std::list<std::string>& unitKeys) override
    {
        if (uploadWizard)
            uploadWizard(document, unitName, unitKeys);
    }
};

// Owns the folder on disk and deletes it when destroyed. Pass it by reference, since a copy would
// delete the folder at the end of its own life.
struct DemoFolder {
    std::filesystem::path dir;

    DemoFolder()
    {
        EnsureApplication();
        // The process ID keeps parallel runs apart. The test name is the only other part, so two
        // DemoFolders in one test share a path and the later one wipes the earlier. Outside a
        // running test current_test_info() is null, so create the folder inside one.
        dir = std::filesystem::temp_directory_path() /
              ("zk-doc-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::string error;
        // A constructor cannot use ASSERT, so after a failure here the test still runs on.
        EXPECT_TRUE(QuarneDemo::MakeDemoTaskFolder(dir.string(), &error)) << error;
    }
    ~DemoFolder() { std::filesystem::remove_all(dir); }
    std::string Task() const { return (dir / "demo.kvt").string(); }
    std::string File(const char* name) const { return (dir / name).string(); }
};

}  // namespace DocTest
