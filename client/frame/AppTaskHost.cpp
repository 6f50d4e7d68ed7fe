/*
 * Carries the task document's requests to the main frame and the application. Most methods ask
 * m_frame for the frame first and do nothing, or return a neutral value, if there is none, so a
 * document can work without a window. Dialogs take the frame as parent, and their values go back
 * to the caller only after OK.
 */
#include "client/frame/AppTaskHost.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/document/settings/SettingsFile.h"
#include "client/document/FrameTaskDocument.h"
#include "client/frame/MainFrame.h"
#include "client/frame/MnCodeCheckDlg.h"
#include "client/frame/QuorbinApp.h"
#include "client/frame/RecentFileList.h"
#include "client/units/dbmaint/UploadWizard.h"
#include "client/tableviews/DlgInfo.h"
#include "client/tableviews/TableUtilityDialogs.h"
#include "client/units/views/DlgUnitTreeSort.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"

void CAppTaskHost::SetStatusPaneText(int pane, const std::string& text)
{
    if (CMainFrame* frame = m_frame())
        frame->SetStatusPaneText(pane, text);
}

void CAppTaskHost::SendFrameCommand(unsigned id)
{
    // The router's result is dropped, so the caller does not learn whether the command ran.
    if (CMainFrame* frame = m_frame())
        (void)frame->GetRouter().Execute(id, CommandSource::Code);
}

void CAppTaskHost::UpdateFrameTitle()
{
    if (CMainFrame* frame = m_frame())
        frame->UpdateFrameTitle();
}

void CAppTaskHost::RepaintMainWindow()
{
    if (CMainFrame* frame = m_frame())
        frame->update();
}

// Without a frame the answer is -1, which SetMoneyUnitIndex ignores if it is passed back.
int CAppTaskHost::GetMoneyUnitIndex() const
{
    CMainFrame* frame = m_frame();
    return frame ? frame->GetMoneyUnitIndex() : -1;
}

void CAppTaskHost::SetMoneyUnitIndex(int index)
{
    // The position in this table is the index and the value is the factor the frame expects: index
    // 2 sets 10000. The index is checked before the table is read, and one outside 0 to 3 changes
    // nothing.
    static const double units[] = {1, 1000, 10000, 100000000};
    if (CMainFrame* frame = m_frame(); frame && index >= 0 && index < 4)
        frame->SetMoneyUnit(units[index]);
}

Config* CAppTaskHost::GetGlobalConfig()
{
    return m_app.GetGlobalConfig();
}

void CAppTaskHost::SaveGlobalConfig()
{
    // A failed save is not reported to the caller.
    if (Config* settings = m_app.GetGlobalConfig())
        (void)SaveSettingsFile(*settings);
}

void CAppTaskHost::AddToRecentFileList(const std::string& path)
{
    RecentFileList::Add(m_app.GetProgramFolder() + "/profile.ini", path);
}

long CAppTaskHost::SendToUnitPanes(unsigned message, unsigned long wParam, long lParam)
{
    CMainFrame* frame = m_frame();
    return frame ? frame->SendToUnitPanes(message, wParam, lParam) : 0;
}

long CAppTaskHost::SendPaneMessage(int paneId, unsigned message, unsigned long wParam, long lParam)
{
    CMainFrame* frame = m_frame();
    return frame ? frame->SendPaneMessage(paneId, message, wParam, lParam) : 0;
}

void CAppTaskHost::SendToAllPanes(unsigned message, unsigned long wParam, long lParam)
{
    CMainFrame* frame = m_frame();
    if (!frame)
        return;
    // Looks at the frame's direct docks only and skips those whose widget takes no pane messages.
    // Hidden docks get the message too, and the replies are discarded.
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* target = dynamic_cast<CPaneMessageTarget*>(dock->widget()))
            (void)target->OnPaneMessage(message, wParam, lParam);
}

void CAppTaskHost::ShowAuditMessages(std::vector<CAuditResult*> results)
{
    if (CMainFrame* frame = m_frame()) {
        frame->ShowAuditMessages(std::move(results));
        // The list has been moved into the frame, so this return must stay: the base class below
        // would get an emptied list. It handles the results only when there is no frame.
        return;
    }
    CTaskDocumentHost::ShowAuditMessages(std::move(results));
}

void CAppTaskHost::CloseAuditPane()
{
    if (CMainFrame* frame = m_frame())
        frame->CloseAuditPane();
}

void CAppTaskHost::ClearAuditMessages()
{
    if (CMainFrame* frame = m_frame())
        frame->ClearAuditMessages();
}

bool CAppTaskHost::IsPaneVisible(int paneId)
{
    CMainFrame* frame = m_frame();
    QDockWidget* dock = frame ? frame->GetPane(paneId) : nullptr;
    // False covers three cases: no frame, no such pane, and a pane that is not visible.
    return dock && dock->isVisible();
}

void CAppTaskHost::ShowPane(int paneId)
{
    if (CMainFrame* frame = m_frame())
        frame->ShowPane(paneId);
}

void CAppTaskHost::CloseActiveFrame()
{
    if (CMainFrame* frame = m_frame())
        frame->CloseTaskWindows();
}

void CAppTaskHost::ShowInfoDialog(const std::string& caption, const std::string& text)
{
    Quarne::CDlgInfo info(m_frame());
    info.m_strCaption = caption;
    info.m_strText = text;
    (void)info.DoModal();
}

void CAppTaskHost::ShowCodeCheckDialog()
{
    MnCodeCheckDlg dialog(m_frame());
    (void)dialog.exec();
}

CInputWindowLink* CAppTaskHost::GetInputWindow()
{
    CMainFrame* frame = m_frame();
    QMdiSubWindow* child = frame != nullptr ? frame->GetMdiArea()->currentSubWindow() : nullptr;
    // Null if no child window is current, or if the current one is not an input window.
    return child != nullptr ? dynamic_cast<CInputWindowLink*>(child->widget()) : nullptr;
}

void CAppTaskHost::NotifyInputState(int mode)
{
    CMainFrame* frame = m_frame();
    if (frame == nullptr)
        return;
    // A hidden window is no current window: each one is asked.
    for (QMdiSubWindow* child : frame->GetMdiArea()->subWindowList())
        if (auto* window = dynamic_cast<CInputWindowLink*>(child->widget()))
            window->OnInputStateChanged(mode);
}

bool CAppTaskHost::RunPrecisionConvertDialog(int& decimals, int& unit, int baseUnit)
{
    Quarne::CDlgPrecisionConvert dialog(m_frame());
    dialog.m_nDecimals = decimals;
    dialog.m_nNewUnit = unit;
    dialog.m_nBaseUnit = baseUnit;
    // On cancel the caller's decimals and unit keep their old values, although the dialog worked
    // on copies of them.
    if (dialog.DoModal() != IDOK)
        return false;
    decimals = dialog.m_nDecimals;
    unit = dialog.m_nNewUnit;
    return true;
}

QWidget* CAppTaskHost::GetMainWindow()
{
    return m_frame();
}

// The leading :: calls the free function; without it the name would find this member, whose
// parameters differ.
void CAppTaskHost::RunUploadWizard(CFhBaseDoc& document, const std::string& unitName,
                                   const std::list<std::string>& unitKeys)
{
    (void)::RunUploadWizard(&document, m_frame(), CQuorbinApp::m_bNotSecondLevel, unitName, unitKeys);
}

// Unlike the precision dialog, this one does not start from the caller's values: field and
// ascending are written on OK and left alone otherwise.
bool CAppTaskHost::RunUnitTreeSortDialog(CTable& table, std::string& field, int& ascending)
{
    CDlgUnitTreeSort dialog(m_frame());
    dialog.m_pTable = &table;
    if (dialog.DoModal() != IDOK)
        return false;
    field = dialog.m_strFieldName;
    ascending = dialog.m_nAscend;
    return true;
}
