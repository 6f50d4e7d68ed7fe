#pragma once

// The unit-tree print window: a top-level frame with menu and toolbar 185
// ("打印(&F)": 57609 preview, 57607 print, 57602 close; "单位树(&T)": 194
// expand all, 218 collapse all) over one CUnitTreePrintView. While it is
// open its owner, the main window, is disabled and hidden; closing the
// frame destroys it and gives the owner back, enabled and on top.

#include <string>

#include <QMainWindow>
#include <QPointer>

#include "platform/ui/qt/CommandTarget.h"

class CQuorbinDoc;
class CUnitTreePrintView;
class IUnitTreeBuilder;

class CUnitTreePrintFrameWnd : public QMainWindow, public CommandTarget {
public:
    explicit CUnitTreePrintFrameWnd(QWidget* owner = nullptr);
    ~CUnitTreePrintFrameWnd() override;

    CUnitTreePrintView& GetView() { return *m_pView; }
    QWidget* GetOwnerWindow() const { return m_pOwner.data(); }
    // Runs a command of the menu or toolbar: the frame's own, then the view's.
    bool RunCommand(unsigned id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddBarAction(QToolBar* bar, unsigned id, const char* text);
    void RestoreOwner();
    QPointer<QWidget> m_pOwner;
    CUnitTreePrintView* m_pView;
};

// Command 145 of the task document: the window over the document's builder
// with the title, in place of the main window. Returns the window (it
// deletes itself when closed).
CUnitTreePrintFrameWnd* OpenUnitTreePrintWindow(CQuorbinDoc& document, IUnitTreeBuilder* builder,
                                                const std::string& title);
// Makes the task document open the window above on command 145.
void InstallUnitTreePrinter();
