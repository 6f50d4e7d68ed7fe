#pragma once

// The document window of every client window that shows tables: a widget
// inside an MDI sub-window that has no system menu and no minimise or
// maximise button, holding one active table view, which it offers to the
// command route together with itself. It closes through the main window
// (40444) and cycles the view's enter direction (1238), which the
// enter-direction button of the format bar shows.
//
// While the frame flag is 0 the frame does not count as a frame window:
// the view's parent frame is then the main frame, as a print preview
// started or ended in that state needs.

#include <QWidget>

#include "client/document/FrameTaskDocument.h"
#include "platform/ui/qt/CommandTarget.h"

class CViewFrameHost;
class QMdiSubWindow;
class QVBoxLayout;

namespace Quarne {

class CBaseView;

class CChildFrame : public QWidget, public CommandTarget, public CFrameChild {
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    // The frame flag: non-zero while the frame reports itself as a frame.
    bool IsFrameWnd() const { return m_bFrameFlag != 0; }
    void SetFrameFlag(int flag) { m_bFrameFlag = flag; }
    int GetEnterDirection() const { return m_nEnterDirection; }

    // The view the frame shows (owned by the frame's widget tree).
    void SetActiveView(CBaseView* view);
    CBaseView* GetActiveView() const { return m_pView; }

    // Command 1238: right, down, left, up and round; automatic gives down.
    void CycleEnterDirection();
    // The icon of button 1238 for the direction (40449 right, 1238 down,
    // 40448 left, 40450 up); another value leaves it.
    void UpdateEnterDirectionButton(int direction);
    static void SetEnterDirectionIcon(CViewFrameHost* frame, int direction);

    CommandTarget* GetActiveViewTarget() override;
    CommandTarget* GetWindowTarget() override { return this; }
    bool GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query) override;

protected:
    bool event(QEvent* event) override;
    // The sub-window closes the frame first: the view lets go of its
    // document, which may go before the window is deleted.
    void closeEvent(QCloseEvent* event) override;
    QVBoxLayout* GetLayout() const { return m_pLayout; }
    CViewFrameHost* GetMainFrame() const;

private:
    // The sub-window around the frame loses its system menu and its
    // minimise and maximise buttons.
    void AdjustSubWindow();

    int m_nEnterDirection = 1;
    int m_bFrameFlag = 1;
    CBaseView* m_pView = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
};

// The frame of the task document's own template.
class CFhChildFrame : public CChildFrame {
public:
    using CChildFrame::CChildFrame;
};

}  // namespace Quarne
