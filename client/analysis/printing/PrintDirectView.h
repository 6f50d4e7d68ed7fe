#pragma once

// The view of the direct-print window (command 40792 "打印汇总封面"): it
// binds the task's current direct-print table and goes straight into the
// print-layout designer; when the designer closes the view is done.

#include "client/tableviews/BaseView.h"

class CQuorbinDoc;

namespace Quarne {

class CPrintDirectView : public CBaseView {
public:
    explicit CPrintDirectView(CQuorbinDoc* document, QWidget* parent = nullptr);
    // Binds the direct-print table and runs the designer over it.
    void OnInitialUpdate() override;

private:
    CQuorbinDoc* m_pTask;
};

// The task document's opener of 40792: a direct-print view over the first
// direct-print table, for as long as its designer is open.
void InstallDirectPrint();

}  // namespace Quarne
