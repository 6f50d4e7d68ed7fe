#pragma once

// The second data-entry view: switching the current table (the unit is
// saved when the table left holds changes, and the new table may be
// calculated), the refresh after a change of the current unit, the
// read-only rules, and the document's hints 1 to 4 and 1135.

#include "client/tableviews/InputBaseView.h"

namespace Quarne {

class CCorpTableView : public CInputBaseView {
public:
    explicit CCorpTableView(CBaseDoc* document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(CDocView* sender, long hint, void* hintObject) override;

    void SetCurrentTable(CTable* table);
    void RefreshFromDocument();
    void ShowCurrentTable();
    // Units of aggregation (keys ending in "7" or "H") are read-only while
    // aggregated results may not be edited; every other unit is writable.
    void ApplyAggregateReadOnly();

protected:
    // Command 40670 at once, as a message to the view would run it.
    void SendCalculateCommand() { (void)OnCommand(40670); }
    void SetFrameCaption(const std::string& caption);
};

}  // namespace Quarne
