#pragma once

// The unit tree pane (217 "单位树"): the open task's units as a tree from the
// document's unit-tree builder, under a caption with the period button and
// the unit count. Choosing a unit asks the document to save the current
// unit's edits and makes the chosen one current (views get hint 1); the list
// pane follows, even while hidden. The document and the frame drive the pane
// with the unit-pane messages (1124 to 1129, 1134).

#include <memory>

#include <QWidget>

#include "client/document/FrameTaskDocument.h"
#include "client/units/views/UnitPaneCaption.h"

class CButtonTaskTime;
class QFrame;
class QTreeWidgetItem;

namespace Report {
class CUnitTree;
}

class MnEnterpriseTreeView : public QWidget, public CPaneMessageTarget {
public:
    explicit MnEnterpriseTreeView(UnitPaneDocument document, QWidget* parent = nullptr);
    ~MnEnterpriseTreeView() override;

    long OnPaneMessage(unsigned message, unsigned long wParam, long lParam) override;

    Report::CUnitTree& GetTree() { return *m_pTree; }
    CButtonTaskTime& GetPeriodButton() { return *m_pPeriodButton; }
    CButtonTaskTime& GetUnitCountButton() { return *m_pCountButton; }

    // Wide enough for the caption's buttons with their whole texts and for
    // the tree's items, so that the pane opens readable.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitialUpdate();
    void Refresh();
    void Clear();
    void SelectCurrentUnit();
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void RevertSelection(QTreeWidgetItem* previous);
    void Layout();

    UnitPaneDocument m_document;
    std::unique_ptr<Report::CUnitTree> m_pTree;
    QFrame* m_pCaption;
    CButtonTaskTime* m_pPeriodButton;
    CButtonTaskTime* m_pCountButton;
    int m_bUpdating = 0;
    bool m_bRefreshing = false;
};
