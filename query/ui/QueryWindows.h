#pragma once

// The query module's document windows until its frames and views land:
// "Query.509", a design window with the template folder (CDirectoryView,
// tree 103), a tab bar of the template's tables (430, a tab calls
// SwitchTable) and an editing grid of the current table (59648); and
// "Query.448", a result window with the same tab bar and grid over a
// result document. Each owns its document. While the design window is
// active, bars 509 "标准" and 515 "编辑" of the design are in the client's
// command bars (OnUpdateFrameMenu).

#include <memory>

#include <QWidget>

#include "query/QueryDoc.h"
#include "query/QueryExport.h"

class CommandTarget;
class CTableEditWnd;
class QCloseEvent;
class QTabBar;

namespace Query {

class CDirectoryView;
class CQueryDesignDoc;
class CQueryResultDoc;

// The tab bar and the grid of one query document.
class QUERY_API CQueryTablesPane : public IQueryView {
public:
    CQueryTablesPane(QWidget* parent, CQueryDoc* document);
    ~CQueryTablesPane() override;
    CQueryTablesPane(const CQueryTablesPane&) = delete;
    CQueryTablesPane& operator=(const CQueryTablesPane&) = delete;

    void OnUpdate(int hint) override;
    QTabBar* GetTabBar() const { return m_pTabs; }
    CTableEditWnd* GetGrid() const { return m_pGrid.get(); }
    // Lets go of the document before it goes.
    void Detach();

private:
    void FillTabs();
    void RepaintGrid();

    CQueryDoc* m_pDocument;
    QTabBar* m_pTabs;
    std::unique_ptr<CTableEditWnd> m_pGrid;
    bool m_bFilling = false;
};

class QUERY_API CQueryDesignWindow : public QWidget {
public:
    // Takes the document, opened already.
    CQueryDesignWindow(std::unique_ptr<CQueryDesignDoc> document, QWidget* parent = nullptr);
    ~CQueryDesignWindow() override;

    CQueryDesignDoc* GetDocument() const { return m_pDocument.get(); }
    CDirectoryView* GetDirectoryView() const { return m_pDirectory.get(); }
    CQueryTablesPane& GetTables() const { return *m_pTables; }
    CommandTarget* GetViewTarget() const;
    // Activated: the environment describes this document again and the
    // design bars are shown (made on first use, the combo anew) with the
    // serial count; deactivated: the bars are hidden.
    void OnUpdateFrameMenu(bool activate);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CQueryDesignDoc> m_pDocument;
    std::unique_ptr<CDirectoryView> m_pDirectory;
    std::unique_ptr<CQueryTablesPane> m_pTables;
};

class QUERY_API CQueryResultWindow : public QWidget {
public:
    explicit CQueryResultWindow(std::unique_ptr<CQueryResultDoc> document, QWidget* parent = nullptr);
    ~CQueryResultWindow() override;

    CQueryResultDoc* GetDocument() const { return m_pDocument.get(); }
    CQueryTablesPane& GetTables() const { return *m_pTables; }
    CommandTarget* GetViewTarget() const;

private:
    std::unique_ptr<CQueryResultDoc> m_pDocument;
    std::unique_ptr<CQueryTablesPane> m_pTables;
};

}  // namespace Query
