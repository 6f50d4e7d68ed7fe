#pragma once

// The task document as the main frame sees it, and the target of the
// document's commands on the command route: the command table of the task
// menus, every command with its update rule. It only forwards to the
// document, whose money units (int) and the frame's (double) would clash
// in one class.

#include "client/document/FrameTaskDocument.h"

class CQuorbinDoc;

class CQuorbinDocFrame : public CFrameTaskDocument {
public:
    explicit CQuorbinDocFrame(CQuorbinDoc& document);

    std::string GetTitle() const override;
    bool IsModified() const override;
    void SetModifiedFlag(bool modified) override;
    bool CanCloseFrame() override;
    int GetMode() const override;
    void SetMode(int mode) override;
    bool EnterDataMode() override;
    void ClearCurrentTable() override;
    void ClearTableData() override;
    void UpdateAllViews(int hint) override;
    double GetBaseUnit() const override;
    bool IsMultiPeriod() const override;
    std::string GetPeriodText() const override;
    std::string GetTaskFolder() const override;
    std::string GetTaskFilePath() const override;
    std::string GetDatabaseName() const override;
    // The query windows open the DBF files of the database themselves, and
    // a DBF file is opened by one owner at a time.
    bool CloseDatabase() override;
    bool ReopenDatabase() override;
    std::string GetTaskSetting(const std::string& key) const override;

private:
    // The databases, periods, input state and units of data entry.
    void AddDataEntryCommands();
    // The calculation and audit of the current unit and the batch runs.
    void AddAuditCommands();
    // The task menus' unit, aggregation and database commands
    // (QuorbinDocFrameCommands.cpp).
    void AddUnitCommands();
    void AddSumCommands();
    void AddDatabaseCommands();
    // The transfer menu's commands driven by settings files of the task
    // folder and by plug-ins (QuorbinDocFrameOutward.cpp).
    void AddOutwardCommands();
    // The print scheme commands (QuorbinDocPrintSet.cpp).
    void AddPrintSetCommands();
    // A command whose handler the room of its window gives
    // (TaskWindowCommands.h), with its update rule; greyed while the room
    // gave none or its window cannot open now.
    void AddWindowCommand(unsigned id, UpdateHandler rule = {});

    CQuorbinDoc& m_document;
};
