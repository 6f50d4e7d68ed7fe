#pragma once

// What the query module asks of the program that hosts it: the client's
// main frame installs one at start-up. A run asks it for an empty result
// window with message 1725 and then takes the query document of the main
// window's active document window, which must be a result document before
// the run hands it any table.

#include <vector>

#include <QPointer>

#include "query/QueryExport.h"

class QWidget;

namespace Query {

class CQueryDoc;

// A print preview shown over the host's documents: the window it shows and
// what the host took away for it, to be given back when it ends.
struct CPrintPreviewState {
    // The preview's window (its bar and pages); the preview owns it.
    QWidget* window = nullptr;
    // Set by the host while it shows the window.
    bool shown = false;
    // The host's widget the window stands in for, and the bars, panes and
    // status bar that were shown when the preview started.
    QPointer<QWidget> documents;
    std::vector<QPointer<QWidget>> hidden;
};

class QUERY_API IQueryHost {
public:
    // 1024 + 701: open an empty query result window and make it active.
    static constexpr unsigned WM_QUERY_RESULT = 1725;

    virtual ~IQueryHost() = default;
    virtual long SendMessage(unsigned message, unsigned long wParam, long lParam) = 0;
    // The query document of the active document window, or null.
    virtual CQueryDoc* GetActiveQueryDocument() = 0;
    // Print preview over the main window (preview true): the state's window
    // takes the place of the documents and the host's menu bar, toolbars,
    // panes and status bar are hidden; ending it (false) gives back the
    // documents and exactly what was shown. False when the host shows no
    // preview (it has no document area, or one is shown already).
    virtual bool OnSetPreviewMode(bool preview, CPrintPreviewState& state)
    {
        (void)preview;
        (void)state;
        return false;
    }
};

}  // namespace Query
