// The frame's own commands and the filter every command passes first: the
// questions before another task replaces the open one.
#include "client/frame/MainFrame.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QToolBar>

#include <cstdio>

#include "client/document/FrameTaskDocument.h"
#include "client/frame/AboutDlg.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"

void CMainFrame::AddFrameCommands()
{
    auto withTask = [this](CommandState& s) { s.Enable(Task() != nullptr); };
    AddCommand(40438, [this] { OnDataEntry(); });
    for (unsigned id : {40438u, 40440u, 40572u, 40574u, 40441u, 40468u})
        AddUpdate(id, withTask);
    // The quick query's window is not built yet: its empty stand-in is
    // offered to nobody.
    AddUpdate(40511, [this](CommandState& s) { s.Enable(Task() != nullptr && m_quickQueryFactory != nullptr); });
    for (unsigned id : {40440u, 40572u, 40574u})
        AddCommand(id, [this, id] { OnQueryWindow(id); });
    AddCommand(40441, [this] { OnQueryWindow(40441); });
    AddCommand(1124, [this] { OnQueryResultWindow(); });
    AddCommand(40511, [this] { OnQuickQuery(); });
    AddCommand(40468, [this] {
        if (Task() != nullptr)
            (void)m_router->Execute(40269, CommandSource::Code);
    });
    AddUpdate(40468, [this](CommandState& s) {
        CFrameTaskDocument* doc = Task();
        s.Enable(doc != nullptr);
        const bool multi = doc != nullptr && doc->IsMultiPeriod();
        if (!m_bPeriodActionsFound) {
            m_periodActions.clear();
            for (QAction* action : findChildren<QAction*>(QStringLiteral("40468")))
                m_periodActions.emplace_back(action);
            auto* bar = findChild<QToolBar*>(QStringLiteral("127"));
            m_periodButton = bar != nullptr ? bar->findChild<QAction*>(QStringLiteral("40468")) : nullptr;
            m_bPeriodActionsFound = true;
        }
        for (const QPointer<QAction>& action : m_periodActions)
            if (!action.isNull())
                action->setVisible(multi);
        s.Show(multi);
        // The button shows the period; the menu entry keeps its text.
        if (!m_periodButton.isNull()) {
            QString text = QStringLiteral("任务时间");
            if (doc != nullptr)
                text += ':' + QString::fromStdString(doc->GetPeriodText());
            m_periodButton->setText(text);
        }
    });
    AddCommand(40583, [this] {
        if (m_services.onUserManage)
            m_services.onUserManage();
    });
    AddUpdate(40583, [this](CommandState& s) {
        s.Enable(m_services.isUserManageEnabled && m_services.isUserManageEnabled());
    });
    AddCommand(40368, [this] {
        if (m_services.onNetworkSettings)
            m_services.onNetworkSettings();
    });
    AddCommand(33647, [this] {
        if (m_services.onUploadData && Task() != nullptr)
            m_services.onUploadData();
    });
    AddUpdate(33647, withTask);
    AddCommand(144, [this] { OnFullScreen(); });
    AddUpdate(144, [this](CommandState& s) {
        QMdiSubWindow* child = ActiveChild();
        s.Enable(child == nullptr || child->isVisible());
    });
    AddCommand(40326, [this] { OnLeaveFullScreen(); });
    const struct {
        unsigned id;
        int theme, pane, paint, paneTheme;
    } styles[] = {{40451, 1, 2, 0, 1}, {40452, 2, 1, 2, 5}, {40453, 3, 2, 3, 1}};
    for (const auto& style : styles) {
        AddCommand(style.id, [this, style] {
            if (m_services.setWindowTheme)
                m_services.setWindowTheme(style.theme, style.pane);
            ApplyWindowStyle(style.paint, style.paneTheme);
        });
        AddUpdate(style.id, [this, style](CommandState& s) { s.SetCheck(m_nPaintTheme == style.paint); });
    }
    AddCommand(57665, [this] { close(); });
    AddCommand(57664, [this] {
        Quarne::CAboutDlg about(this);
        (void)about.exec();
    });
}

bool CMainFrame::FilterCommand(unsigned id)
{
    // The bars are hidden under a query preview: their commands wait.
    if (IsShowingQueryPreview())
        return false;
    CFrameTaskDocument* doc = Task();
    // 57601 runs from the data-entry menu as from task mode: its item is
    // offered there, so it acts (the questions below come first).
    const bool opens = id == 57600 || id == 57601 || (id >= 57616 && id <= 57631);
    if (opens && doc != nullptr) {
        if (id == 57616)
            return false;
        if (MessageBox("打开新任务会导致自动关闭旧任务, 继续打开吗?", {}, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        if (doc->IsModified()) {
            char text[1024];
            std::snprintf(text, sizeof text, "将改动保存到%s?", doc->GetTitle().c_str());
            if (MessageBox(text, {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                (void)m_router->Execute(57603, CommandSource::Code);
                // A save that failed leaves the edits: keep the task open.
                if (doc->IsModified())
                    return false;
            }
            doc->SetModifiedFlag(false);
        }
        (void)m_router->Execute(57602, CommandSource::Code);
        return true;
    }
    // 40444 closes the task only from task mode and data entry; a query or
    // result window closes itself and has nothing of the task file to save.
    QMdiSubWindow* active = ActiveChild();
    const bool closesTask = active == nullptr ||
                            (active->widget() != nullptr && active->widget()->objectName() == QLatin1String("131"));
    if (id == 40444 && doc != nullptr && closesTask) {
        if (doc->IsModified()) {
            char text[1024];
            std::snprintf(text, sizeof text, "将改动保存到%s?", doc->GetTitle().c_str());
            const int answer = MessageBox(text, {}, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            if (answer == IDYES) {
                (void)m_router->Execute(57603, CommandSource::Code);
                if (doc->IsModified())
                    return false;
            }
            doc->SetModifiedFlag(false);
        }
    }
    return true;
}
