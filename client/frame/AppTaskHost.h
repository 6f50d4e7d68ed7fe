/*
 * Lets document code reach the user interface through the CTaskDocumentHost interface, without
 * including the main frame: the frame and the application are only declared here. The object keeps
 * no state of its own beyond the way to reach those two.
 */
#pragma once

// The task document's host in the program: the main frame and the
// application's settings.

#include <functional>

#include "client/document/TaskDocumentHost.h"

class CMainFrame;
class CQuorbinApp;

// Every override here forwards to the frame, the application or a dialog. A new one should also
// cope with a frame that is not there.
class CAppTaskHost : public CTaskDocumentHost {
public:
    CAppTaskHost(CQuorbinApp& app, std::function<CMainFrame*()> frame) : m_app(app), m_frame(std::move(frame)) {}

    void SetStatusPaneText(int pane, const std::string& text) override;
    void SendFrameCommand(unsigned id) override;
    void UpdateFrameTitle() override;
    void RepaintMainWindow() override;
    int GetMoneyUnitIndex() const override;
    void SetMoneyUnitIndex(int index) override;
    Config* GetGlobalConfig() override;
    void SaveGlobalConfig() override;
    void AddToRecentFileList(const std::string& path) override;
    long SendToUnitPanes(unsigned message, unsigned long wParam, long lParam) override;
    long SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam) override;
    void SendToAllPanes(unsigned message, unsigned long wParam, long lParam) override;
    bool IsPaneVisible(int paneId) override;
    void ShowPane(int paneId) override;
    void CloseActiveFrame() override;
    bool RunPrecisionConvertDialog(int& decimals, int& unit, int baseUnit) override;
    QWidget* GetMainWindow() override;
    bool RunUnitTreeSortDialog(CTable& table, std::string& field, int& ascending) override;
    void RunUploadWizard(CFhBaseDoc& document, const std::string& unitName,
                         const std::list<std::string>& unitKeys) override;
    void ShowCodeCheckDialog() override;
    void ShowInfoDialog(const std::string& caption, const std::string& text) override;
    void ShowAuditMessages(std::vector<CAuditResult*> results) override;
    void CloseAuditPane() override;
    void ClearAuditMessages() override;
    CInputWindowLink* GetInputWindow() override;
    void NotifyInputState(int mode) override;

private:
    // Held by reference, so the application must outlive this host.
    CQuorbinApp& m_app;
    // Called anew for each request instead of storing a pointer, so the host can be built before
    // the frame and does not keep an outdated one. It may return null, but the function itself
    // must be set.
    std::function<CMainFrame*()> m_frame;
};
