#pragma once

// The print preview whose print button prints through the previewed view:
// the preview of a print view with the framework's preview bar, where
// "打印(&P)" (58116) sends the print command 57607 to the print view and
// then closes the preview. The tree print view starts its preview with
// it.

#include <functional>

#include <QWidget>

class CommandTarget;
class QPrinter;
class QPrintPreviewWidget;

namespace Quarne {

class CDirectPrintPreviewView : public QWidget {
public:
    // The print view (not owned) and what draws the pages on the preview's
    // printer.
    CDirectPrintPreviewView(CommandTarget* printView, std::function<void(QPrinter*)> paint,
                            QWidget* parent = nullptr);
    ~CDirectPrintPreviewView() override;

    QPrintPreviewWidget* GetPreview() const { return m_pPreview; }
    // 58116: the print view prints, the preview closes.
    void OnPreviewPrint();
    void OnPreviewClose();

private:
    CommandTarget* m_pPrintView;
    QPrintPreviewWidget* m_pPreview;
};

}  // namespace Quarne
