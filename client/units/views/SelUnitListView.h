#pragma once

// The unit list pane (216 "单位列表"): the displayed units in the document's
// display order, with the period and unit-count buttons and buttons to sort
// the list and to move the selected unit up or down. Choosing a row asks the
// document to save the current unit's edits and makes its unit current; the
// tree pane follows, even while hidden. After a cancelled save question the
// current unit's row is selected again, so the list never shows another
// unit than the one whose data are open.

#include <memory>
#include <string>

#include <QWidget>

#include "client/document/FrameTaskDocument.h"
#include "client/units/views/UnitPaneCaption.h"

class CButtonTaskTime;
class CSortUnitList;
class QFrame;
class QItemSelection;
class QPushButton;

class CSelUnitListView : public QWidget, public CPaneMessageTarget {
public:
    explicit CSelUnitListView(UnitPaneDocument document, QWidget* parent = nullptr);
    ~CSelUnitListView() override;

    long OnPaneMessage(unsigned message, unsigned long wParam, long lParam) override;
    // The pane's own commands: 2 to 6 (its buttons), 40707, 40708, 40596
    // and 40598.
    void OnCommand(unsigned id);
    // What an OK of the sort dialog leads to, with the document's choice.
    void SortByDocumentChoice();

    CSortUnitList& GetList() { return *m_pList; }
    CButtonTaskTime& GetPeriodButton() { return *m_pPeriodButton; }
    CButtonTaskTime& GetUnitCountButton() { return *m_pCountButton; }

    // Wide enough for the caption's buttons with their whole texts and for
    // a unit's key and name, so that the pane opens readable.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitialUpdate();
    void Rebuild();
    void ReSortAndRebuild();
    void SelectCurrentUnit();
    void OnSelectionChanged(const QItemSelection& selected);
    void MoveSelected(int direction);
    void ShowAuditErrorUnits();
    void Layout();
    int FindRow(const std::string& key) const;
    int FirstSelectedRow() const;
    void SelectRow(int row, bool quietly);
    void DeselectAll();

    UnitPaneDocument m_document;
    std::unique_ptr<CSortUnitList> m_pList;
    QFrame* m_pCaption;
    CButtonTaskTime* m_pPeriodButton;
    CButtonTaskTime* m_pCountButton;
    QPushButton* m_pSortButton;
    QPushButton* m_pUpButton;
    QPushButton* m_pDownButton;
    int m_bUpdating = 0;
};

// The pane's three icons (bitmap 573: sort, up, down), drawn here.
QIcon UnitListButtonIcon(int index);
