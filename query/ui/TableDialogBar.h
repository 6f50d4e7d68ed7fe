#pragma once

// The tab strip of a query window: one tab per table of its document. A
// click, Tab (next) or Ctrl+Tab (previous) asks the document to switch to
// that table; a refusal keeps the tab where it was. The bar "430" lays its
// tab control "1269" over its whole area. Tabs cannot be dragged into
// another order: a switch goes by index, so a moved tab would name another
// table than the one the grid edits.

#include <functional>
#include <string>
#include <vector>

#include <QSize>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include "query/QueryExport.h"

namespace Query {

class CQueryDoc;

class QUERY_API CZelkorTabCtrl : public QTabBar {
public:
    explicit CZelkorTabCtrl(QWidget* parent = nullptr);

    // The document the tabs switch; found by the frame that holds the bar.
    void SetDocumentFinder(std::function<CQueryDoc*()> finder) { m_finder = std::move(finder); }
    // The tab last accepted by the document.
    int GetAcceptedIndex() const { return m_nAccepted; }
    // Follows the document's current table without asking it.
    void FollowDocument(int index);

    // 32771 and 32772: the next or the previous tab, no wrap-around.
    void NextTab();
    void PreviousTab();
    // A click on tab index: asks the document unless it is the accepted one.
    bool ClickTab(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    virtual CQueryDoc* FindDocument();

    // A tab's size is measured once for its text, place and state: every
    // switch of the current tab asks for it again, and measuring the text
    // costs more than the rest of the switch. A change of the font, the
    // style or the tabs measures again.
    QSize tabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void tabLayoutChange() override;

    std::function<CQueryDoc*()> m_finder;
    int m_nAccepted = -1;

private:
    struct TabSize {
        QString text;
        int count = -1;
        bool current = false;
        QSize size;
    };
    mutable std::vector<TabSize> m_tabSizes;
};

class QUERY_API CQueryDesignTabControl : public CZelkorTabCtrl {
public:
    using CZelkorTabCtrl::CZelkorTabCtrl;
    // The design document's table commands of the tab's context menu 518.
    void SetCommandHandler(std::function<void(unsigned)> handler) { m_command = std::move(handler); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void(unsigned)> m_command;
};

class QUERY_API CQueryResultTabControl : public CZelkorTabCtrl {
public:
    using CZelkorTabCtrl::CZelkorTabCtrl;

protected:
    // Outside a result window there is no document to ask: "返回文档指针错误",
    // then "发生错误".
    CQueryDoc* FindDocument() override;
};

class QUERY_API CTabCtrlFactory {
public:
    virtual ~CTabCtrlFactory() = default;
    // 0 the design kind, 1 the result kind; null for any other.
    virtual CZelkorTabCtrl* CreateTabControl(int kind);
};

class QUERY_API CTableDialogBar : public QWidget {
public:
    CTableDialogBar();
    ~CTableDialogBar() override;

    // Owned from now on.
    void SetTabCtrl(CZelkorTabCtrl* tabs);
    CZelkorTabCtrl* GetTabCtrl() const { return m_pTabs; }
    // Puts the bar into the frame with its tab control; false (after
    // "不能创建表的标签") without a tab control.
    virtual bool CreateBar(QWidget* frame);
    // Replaces every tab by one per label, in order.
    void SetTabLabels(const std::vector<std::string>& labels);

private:
    CZelkorTabCtrl* m_pTabs = nullptr;
};

}  // namespace Query
