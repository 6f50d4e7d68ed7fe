#pragma once

// Stand-ins of the unit panes until the units package brings them: the unit
// list (pane 216) and the unit tree (pane 217) over the task document's
// unit-tree builder and display order. They answer the document's messages
// 1124 and 1128 (rebuild), 1125 (repaint), 1127 (select the current unit)
// and 1129 (empty); with no current unit they make the first root unit
// current and load its data. A click asks SaveModifiedUnit before another
// unit becomes current.

#include <functional>
#include <memory>

#include <QWidget>

#include "client/app/ui/FrameTaskDocument.h"

class CQuorbinDoc;

namespace Report {
class CUnitList;
class CUnitTree;
}  // namespace Report

using TaskDocumentGetter = std::function<CQuorbinDoc*()>;

// What both panes share: the document and the answers to its messages.
class CUnitPaneStandIn : public QWidget, public CPaneMessageTarget {
public:
    long OnPaneMessage(unsigned message, unsigned long wParam, long lParam) override;

protected:
    CUnitPaneStandIn(TaskDocumentGetter document, QWidget* parent);
    virtual void Rebuild() = 0;
    virtual void SelectCurrent() = 0;
    virtual void Repaint() = 0;
    virtual void Empty() = 0;
    virtual void ClearSelection() = 0;
    virtual bool IsEmpty() const = 0;

    TaskDocumentGetter m_document;

private:
    bool m_bBusy = false;
};

class CUnitListPaneStandIn : public CUnitPaneStandIn {
public:
    explicit CUnitListPaneStandIn(TaskDocumentGetter document, QWidget* parent = nullptr);
    ~CUnitListPaneStandIn() override;
    Report::CUnitList& GetList() { return *m_pList; }

protected:
    void Rebuild() override;
    void SelectCurrent() override;
    void Repaint() override;
    void Empty() override;
    void ClearSelection() override;
    bool IsEmpty() const override;

private:
    void OnRowClicked(int row);

    std::unique_ptr<Report::CUnitList> m_pList;
};

class CUnitTreePaneStandIn : public CUnitPaneStandIn {
public:
    explicit CUnitTreePaneStandIn(TaskDocumentGetter document, QWidget* parent = nullptr);
    ~CUnitTreePaneStandIn() override;
    Report::CUnitTree& GetTree() { return *m_pTree; }

protected:
    void Rebuild() override;
    void SelectCurrent() override;
    void Repaint() override;
    void Empty() override;
    void ClearSelection() override;
    bool IsEmpty() const override;

private:
    std::unique_ptr<Report::CUnitTree> m_pTree;
};
