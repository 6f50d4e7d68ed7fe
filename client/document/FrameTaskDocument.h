#pragma once

// What the main frame needs of the open task document and of the document
// windows inside it. The document owns this view of itself; the frame, a
// later room, reaches the document only through these calls.

#include <string>

#include "platform/ui/qt/CommandTarget.h"

class CTable;
namespace ZelkorTable {
class DictionFactory;
}
namespace Query {
class CQueryDoc;
}

class CFrameTaskDocument : public CommandTarget {
public:
    // The document's title, the task file's name ("plan.kvt").
    virtual std::string GetTitle() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // The framework's question before a document window closes (the save
    // question); true when the window may close.
    virtual bool CanCloseFrame() = 0;
    // 0 definition, 1 data entry with input on, 2 no task window, 3 data
    // entry with input left.
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    // Enters data mode with the current mode; false when it refuses.
    virtual bool EnterDataMode() = 0;
    virtual void ClearCurrentTable() = 0;
    // Clears the undo history and the data area of every table.
    virtual void ClearTableData() = 0;
    virtual void UpdateAllViews(int hint) = 0;
    virtual double GetBaseUnit() const = 0;
    virtual bool IsMultiPeriod() const = 0;
    virtual std::string GetPeriodText() const = 0;
    // The task folder, without a trailing '/'.
    virtual std::string GetTaskFolder() const = 0;
    // The full path of the task file and the current database's name, which
    // the query windows are opened with; the database is closed before, as
    // the query module opens the task files itself.
    virtual std::string GetTaskFilePath() const { return GetTaskFolder() + "/" + GetTitle(); }
    virtual std::string GetDatabaseName() const { return {}; }
    // False, after telling the user, when the database stays open because
    // the current unit's edits could not be saved.
    virtual bool CloseDatabase() { return true; }
    // Opens that database again for data entry once the query window that
    // held its files is gone; false after telling the user.
    virtual bool ReopenDatabase() { return true; }
    // A value of the task's settings; empty when it is not set.
    virtual std::string GetTaskSetting(const std::string& /*key*/) const { return {}; }
};

// A document window of the MDI area offers its view, its document and
// itself to the command route.
class CFrameChild {
public:
    virtual ~CFrameChild() = default;
    virtual CommandTarget* GetActiveViewTarget() { return nullptr; }
    virtual CommandTarget* GetDocumentTarget() { return nullptr; }
    virtual CommandTarget* GetWindowTarget() { return nullptr; }
    // The target asked before the task document: a window whose own
    // commands share IDs with the task's (the design's 1156 "单位").
    virtual CommandTarget* GetTargetAhead() { return nullptr; }
    // True when the active view is a data-entry view.
    virtual bool IsDataEntryView() { return false; }
    // What the cell-property pane shows for this window: its document's
    // current table, the book's dictionaries (or null) and 1 over a query
    // design; false for a window without a table.
    virtual bool GetCellPropertyTable(CTable*& /*table*/, ZelkorTable::DictionFactory*& /*dictions*/, int& /*query*/)
    {
        return false;
    }
    // The window became active (true) or another one did, after the frame
    // loaded its command bars: a window puts its own bars in or takes them out.
    virtual void OnUpdateFrameMenu(bool /*activate*/) {}
    // True for a window that fills the frame's menu bar and puts up its own
    // bars while it is active (the query module's windows).
    virtual bool HasOwnCommandBars() { return false; }
    // The query module's document of a query window, or null.
    virtual Query::CQueryDoc* GetQueryDocument() { return nullptr; }
};

// A pane's window that answers the frame's pane messages.
class CPaneMessageTarget {
public:
    virtual ~CPaneMessageTarget() = default;
    virtual long OnPaneMessage(unsigned message, unsigned long wParam, long lParam) = 0;
};
