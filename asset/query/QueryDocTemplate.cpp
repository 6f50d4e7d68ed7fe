/*
 * Opens query windows in the host's MDI area and keeps each document alive until its window
 * closes. The exported Kestrune_GetQueryDocTemplate stores the host and makes a template;
 * OpenDocumentFile on it creates a document, and OpenWindow pairs it with a window whose close
 * callback leads to CloseDocument, which drops both entries. The host parameter and the last
 * template are shared by the whole module, so a template clears them on destruction only where
 * they are still its own.
 */
#include "asset/query/QueryDocTemplate.h"

#include <algorithm>
#include <string>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "asset/query/QueryDoc.h"
#include "asset/query/ParameterGrid.h"
#include "asset/query/QueryModule.h"
#include "asset/query/QueryChildFrame.h"
#include "platform/ui/MessageSink.h"

extern "C" int Kestrune_HostVersion()
{
    return KESTRUNE_HOST_VERSION;
}

extern "C" IKestruneDocTemplate* Kestrune_GetQueryDocTemplate(DllParam* param)
{
    return Kestrune::CCreateQueryDocTemplate(param).GetQueryDocTemplate();
}

namespace Kestrune {

namespace {

CMultiDocTemplateInDll* g_pLastTemplate = nullptr;

}  // namespace

CMultiDocTemplateInDll* LastDocTemplate()
{
    return g_pLastTemplate;
}

CMultiDocTemplateInDll::CMultiDocTemplateInDll(MysqlKestruneParam* host) : m_pHost(host ? host : HostParam()) {}

CMultiDocTemplateInDll::~CMultiDocTemplateInDll()
{
    if (g_pLastTemplate == this)
        g_pLastTemplate = nullptr;
    // A window refers to its document: the windows go first, and their
    // closing finds no document left to drop.
    std::vector<std::unique_ptr<CQueryDoc>> documents = std::move(m_vecDocuments);
    std::vector<std::pair<CQueryDoc*, CQueryChildFrame*>> windows = std::move(m_vecWindows);
    for (auto& [doc, window] : windows) {
        // The callback would call CloseDocument on this half-destroyed template, so it is taken
        // off before the window is deleted.
        window->SetOnClosed({});
        // Once in the MDI area the window is a child of its QMdiSubWindow, and deleting that
        // deletes both.
        QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
        delete frame;
    }
    // The host's parameter values go with its windows; a later template
    // of the module never reaches the host that made this one.
    QueryParameterCache::Release(m_pHost);
    if (HostParam() == m_pHost)
        SetHostParam(nullptr);
}

CQueryDoc* CMultiDocTemplateInDll::OpenDocumentFile(const char* type, bool makeVisible)
{
    SetQueryCatalogType(type ? type : "");
    auto doc = std::make_unique<CQueryDoc>(m_pHost);
    if (!doc->OnNewDocument())
        return nullptr;
    m_vecDocuments.push_back(std::move(doc));
    // The pointer survives growth of the vector, which moves the unique_ptrs and not the
    // documents.
    CQueryDoc* opened = m_vecDocuments.back().get();
    OpenWindow(opened, makeVisible);
    return opened;
}

bool CMultiDocTemplateInDll::OpenQueryWindow(const char* type)
{
    return OpenDocumentFile(type, true) != nullptr;
}

CQueryChildFrame* CMultiDocTemplateInDll::GetWindow(const CQueryDoc* doc) const
{
    for (const auto& [owner, window] : m_vecWindows)
        if (owner == doc)
            return window;
    return nullptr;
}

void CMultiDocTemplateInDll::OpenWindow(CQueryDoc* doc, bool makeVisible)
{
    MysqlKestruneParam* host = doc->GetHost();
    QMainWindow* main = host ? host->m_pMainWindow : nullptr;
    auto* area = main ? qobject_cast<QMdiArea*>(main->centralWidget()) : nullptr;
    // Without an MDI area the document stays open with no window, and OpenDocumentFile still
    // returns it.
    if (!area)
        return;
    // The MDI frame owns the window and deletes it when closed.
    auto* window = new CQueryChildFrame(doc, main);
    doc->SetTitle("查询" + std::to_string(++m_nUntitled));
    window->setWindowTitle(QString::fromStdString(doc->GetTitle()));
    window->setWindowIcon(main->windowIcon());
    window->SetOnClosed([this, doc] { CloseDocument(doc); });
    m_vecWindows.emplace_back(doc, window);
    QMdiSubWindow* frame = area->addSubWindow(window);
    // Closing then deletes the frame and the window in it instead of merely hiding them.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->OnInitialUpdate();
    if (makeVisible) {
        frame->showMaximized();
        area->setActiveSubWindow(frame);
    }
}

void CMultiDocTemplateInDll::CloseDocument(CQueryDoc* doc)
{
    // The window entry goes first, as it holds a bare pointer to the document the second erase
    // deletes.
    m_vecWindows.erase(std::remove_if(m_vecWindows.begin(), m_vecWindows.end(),
                                      [doc](const auto& entry) { return entry.first == doc; }),
                       m_vecWindows.end());
    m_vecDocuments.erase(std::remove_if(m_vecDocuments.begin(), m_vecDocuments.end(),
                                        [doc](const auto& owned) { return owned.get() == doc; }),
                         m_vecDocuments.end());
}

CCreateQueryDocTemplate::CCreateQueryDocTemplate(DllParam* param)
{
    // A null parameter or one of another type gives null here, which GetQueryDocTemplate answers
    // with a message and a null template.
    SetHostParam(dynamic_cast<MysqlKestruneParam*>(param));
}

CCreateQueryDocTemplate::~CCreateQueryDocTemplate() = default;

CMultiDocTemplateInDll* CCreateQueryDocTemplate::GetQueryDocTemplate()
{
    if (!HostParam()) {
        MessageBox("查询参数错误， 请与供应商联系", {}, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    g_pLastTemplate = new CMultiDocTemplateInDll(HostParam());
    return g_pLastTemplate;
}

}  // namespace Kestrune
