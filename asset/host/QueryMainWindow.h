#pragma once

// The host's window for query windows: an MDI area, the status panes "101"
// (the current condition) and "102", and the menu "查询(&Q)" whose
// "统计查询..." opens a query window for the host's query type. The window
// messages the module sends (1224 a chosen query, 1225 a changed parameter,
// 2024 a closed query window) are kept in order and otherwise ignored: the
// host shows no parameter pane of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

class QLabel;
class QMdiArea;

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

protected:
    bool event(QEvent* event) override;

private:
    QMdiArea* m_pArea;
    std::unique_ptr<CQueryModuleHost> m_pHost;
    std::vector<WindowMessage> m_messages;
    std::string m_strType = "0";
    std::string m_strLibrary;
};

// Adds "查询(&Q)" with "统计查询..." to the window's menu bar (made when
// it has none): it opens a query main window of its own for type "0",
// deleted when closed.
void InstallQueryCommands(QWidget* window);

}  // namespace AssetHost
