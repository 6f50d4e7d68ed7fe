#pragma once

// The host's window for query windows: an MDI area, the status panes "101"
// (the current condition) and "102", and the menu "查询(&Q)" whose
// "统计查询..." opens a query window for the host's query type. The window
// messages the module sends are kept in order: 1224 (a chosen query) goes
// on to the active query window, which shows the query's parameters, and
// the host reads the parameters' names; 1225 (a changed parameter) keeps
// the value for the next run; 2024 with 0 and 0 (a closed query window).
//
// While a query window is active the window's other tool bars are hidden
// and the tool bar "150" ("工具条") shows the active query window's
// buttons; when the last query window has closed, "150" goes, the
// hidden tool bars come back and the status panes are emptied.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace AssetHost {

class CQueryModuleHost;

struct WindowMessage {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class CQueryMainWindow : public QMainWindow {
public:
    explicit CQueryMainWindow(QWidget* parent = nullptr);
    ~CQueryMainWindow() override;

    // Loads the module (from `library`, else from the host's folder) and
    // opens a query window for the type; false after the message of what
    // failed.
    bool OpenQuery(const std::string& type, const std::string& library = {});

    QMdiArea* GetMdiArea() const { return m_pArea; }
    QLabel* GetStatusPane(unsigned id) const;
    const std::vector<WindowMessage>& GetMessages() const { return m_messages; }
    CQueryModuleHost* GetModuleHost() const { return m_pHost.get(); }
    // The window closes itself once its last query window has closed (it
    // stands in front of the window that opened it and holds nothing else).
    void SetCloseWithLastQuery(bool close) { m_bCloseWithLastQuery = close; }

protected:
    bool event(QEvent* event) override;

private:
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnQueryWindowClosed();
    QWidget* ActiveQueryFrame() const;

    QMdiArea* m_pArea;
    std::unique_ptr<CQueryModuleHost> m_pHost;
    std::vector<WindowMessage> m_messages;
    std::string m_strType = "0";
    std::string m_strLibrary;
    QToolBar* m_pQueryBar = nullptr;
    std::vector<QPointer<QToolBar>> m_hiddenBars;
    std::vector<QPointer<QWidget>> m_frames;  // the query windows seen active
    bool m_bCloseWithLastQuery = false;
};

// Adds "查询(&Q)" with "统计查询..." to the window's menu bar (made when
// it has none): it opens a query main window of its own for type "0",
// deleted when closed, which closes with its last query window and gives
// the window back its place in front.
void InstallQueryCommands(QWidget* window);

}  // namespace AssetHost
