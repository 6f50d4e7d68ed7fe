#pragma once

// What a query view keeps while its preview is shown over the main window:
// the layout designer's preview with bar "274", the router of that bar, and
// the state the main window gives its documents and bars back from.

#include <memory>

#include <QObject>
#include <QPointer>

#include "platform/ui/qt/CommandRouter.h"
#include "platform/ui/qt/CommandTarget.h"
#include "print/design/view/MyPreviewView.h"
#include "query/QueryHost.h"
#include "query/ui/QueryView.h"

namespace Query {

struct CQueryView::Preview {
    CommandRouter router;
    CommandTarget commands;
    std::unique_ptr<ZelkorPrint::CMyPreviewView> view;
    QPointer<QWidget> window;
    std::unique_ptr<QObject> inputWatch;
    CPrintPreviewState state;

    Preview() = default;
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;
    // The designer gives its page back before the window's widgets go.
    ~Preview();
};

}  // namespace Query
