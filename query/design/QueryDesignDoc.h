#pragma once

// The document of a query design window. It loads its own copy of the task
// (CTaskLoading) and its own template folder tree when it opens, keeps every
// template the user opened or created in memory (an entry per tree node
// key) until it closes, and offers the template, table and query commands
// of the design window as a command target. Its base's table list, suite
// and settings always hold the template on display.
//
// The template on display is remembered by its node key, apart from the
// current node: selecting a group keeps the tables on display, and every
// save writes the shown tables into their own template's file. A node that
// went with its group empties the list and is never written.
//
// The environment (g_pQueryParam) and the module-wide tree describe the
// design document whose window was activated last (Activate); a document
// that closes clears what points at its objects. While a design document
// exists cells are drawn in design mode (drawing mode 2).

#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/qt/CommandTarget.h"
#include "query/QueryDoc.h"
#include "query/QueryExport.h"
#include "query/ui/DirectoryView.h"
#include "report/ui/DlgSelectScalars.h"
#include "report/unit/ITreeNodeBuilder.h"

class CTable;
class CTaskLoading;
class QWidget;

namespace Query {

class CDirectoryTreeBuilder;
struct CQueryTemplateEntry;

class QUERY_API CQueryDesignDoc : public CQueryDoc, public CommandTarget, public ITemplateSelector {
public:
    using Node = ITreeNodeBuilder::Node;
    using STSCALARS = Report::CDlgSelectScalars::STSCALARS;

    CQueryDesignDoc();
    ~CQueryDesignDoc() override;

    // Loads the task of the environment's task path and database name (or
    // of the given ones when not empty), opens its database and builds the
    // template folder tree. False when the task file does not exist.
    virtual bool OnOpenDocument(const char* taskPath, const char* dbName = nullptr);
    // Saves what was edited, closes the database and empties the list.
    virtual void OnCloseDocument();
    // Points the environment and the module-wide tree at this document's
    // loader and tree.
    void Activate();

    // ITemplateSelector: leaves the shown template (saved when modified) and
    // makes the node current; a template's tables are read on first use.
    void SelectTemplate(Node* node) override;
    CDirectoryTreeBuilder* GetTemplateTree() override { return m_pTree.get(); }
    // Frees every template in memory and empties the list.
    virtual void ClearTemplates();
    // The serial count into combo 32816 of bar 515, for a kind 2 or 3
    // template whose current table can be edited.
    virtual void ShowSerialCount();

    bool SwitchTable(int index) override;
    // The base read, then every table in design mode with the analysis
    // renderers.
    bool Read(const char* path) override;

    // The commands, as the router runs them.
    void OnNewTemplate();        // 40493
    void OnSaveTemplate();       // 40481
    void OnDeleteTemplate();     // 40507
    void OnNewGroup();           // 32806
    void OnDeleteGroup();        // 32807
    void OnRenameNode();         // 32808
    void OnQuery();              // 40494
    void OnNewTableByWizard();   // 40478
    void OnReselectIndicators(); // 32792
    void OnMoneyTransfer();      // 32793
    void OnTotalLine();          // 32800
    void OnRenameQueryTable();   // 40490
    void OnDeleteTable();        // 40489
    void OnQueryConditions();    // 32809
    void OnQueryUnits();         // 1156
    void OnQueryPeriod();        // 32810
    void OnSerialCount();        // 32816: the combo's text
    // The serial count typed: a whole number 0 to 100 (blanks around it, an
    // empty text reading 0); anything else is refused with the range
    // message and the combo shows the current count again.
    void SetSerialCount(const std::string& text);

    // The query parameters of a multi-dimensional table; false stops the run.
    bool AskQueryProperties(CTable* table);

    CTaskLoading* GetTaskLoading() const { return m_pTaskLoading.get(); }
    // The current node of this document's tree (null when none, or when it
    // went with a rescan).
    Node* GetCurNode() const;
    bool IsCurTemplate() const;
    // The entry stored under the key, or null.
    CQueryTemplateEntry* GetEntry(const std::string& key) const;
    const std::string& GetShownKey() const { return m_strShownKey; }
    int GetTotalIndex() const { return m_nTotalIndex; }
    int GetSerialCount() const { return m_nSerialCount; }
    const std::set<std::string>& GetUnits() const { return m_setUnits; }
    void SetUnits(std::set<std::string> units) { m_setUnits = std::move(units); }
    // "QueryKind" of the shown template, 1 when absent.
    int GetKind() const;
    // The parent of the dialogs (may be null).
    void SetDialogParent(QWidget* parent) { m_pDialogParent = parent; }

    // The largest serial count the combo takes: a typing slip must not
    // build a million heading lines.
    static constexpr int MAX_SERIAL_COUNT = 100;

protected:
    // The indicator dialog over copies of the environment's tables; true
    // with the choice on OK.
    virtual bool SelectScalars(STSCALARS& scalars);
    // The unit dialog 425 over the environment's units, tables and loader;
    // true with the chosen units on OK.
    virtual bool SelectUnits(std::set<std::string>& units);

private:
    void AddDesignCommands();
    // Writes the shown tables with the document's settings and suite into
    // their template's file; a template whose node is gone empties the list.
    bool SaveShownTemplate();
    void SaveIfModified();
    // The entry of the current template, made when missing and asked for.
    CQueryTemplateEntry* CurrentEntry(bool create);
    // Serial count and total index of the first shown table.
    void CountSerialAndTotal();
    void ShowTables(const std::vector<CTable*>& tables, const std::string& key);
    // Hint 1 without a selection, so views let go of a table, then the
    // selection again.
    void ReleaseSelection();
    void MakeCurrent(Node* node);
    // The first child of the parent key, or the first root node; current.
    void SelectFirstAfterDelete(const std::string& parentKey);
    void ForgetShownWhenGone();
    std::unique_ptr<CTable> BuildTemplateTable(const STSCALARS& scalars, int kind, bool withTotal) const;
    void SetPeriodCaption();

    std::unique_ptr<CTaskLoading> m_pTaskLoading;
    std::map<std::string, std::unique_ptr<CQueryTemplateEntry>> m_mapEntries;
    std::string m_strCurKey;
    std::set<std::string> m_setUnits;
    int m_nTotalIndex = -1;
    int m_nSerialCount = 0;
    // The query kind of the entry that opened the window (m_nQueryType when
    // the document was made): what 40493 presets when the node presets none.
    int m_nEntryKind = 1;
    std::unique_ptr<CellModeGuard> m_pDrawMode;
    std::unique_ptr<CDirectoryTreeBuilder> m_pTree;
    std::string m_strShownKey;
    std::string m_strTaskPath;
    std::string m_strDBName;
    QWidget* m_pDialogParent = nullptr;
    bool m_bOpen = false;
};

}  // namespace Query
