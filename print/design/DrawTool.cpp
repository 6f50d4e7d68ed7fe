/*
 * Routes designer mouse events to one current tool and keeps the process-wide registry of
 * managers. A manager finds its current tool by identifier in the list it owns. The registry
 * builds a manager the first time a kind is asked for and fills kind 0 with the print tools, plus
 * one extra tool whose maker waits in a function-local static. The helpers at the end work on that
 * same kind 0 manager, so its current tool is shared by all code that uses it.
 */
#include "print/design/DrawTool.h"

#include <algorithm>

#include "print/design/PrintTools.h"

DrawToolManager::~DrawToolManager()
{
    DeleteAllTools();
}

void DrawToolManager::SetToolID(int id)
{
    m_nToolID = id;
    // With no match the current tool becomes null: events are then dropped, and GetToolID falls
    // back to the identifier just stored.
    m_pCurrent = FindTool(id);
}

int DrawToolManager::GetToolID() const
{
    return m_pCurrent ? m_pCurrent->GetToolID() : m_nToolID;
}

void DrawToolManager::OnLButtonDown(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    if (m_pCurrent)
        m_pCurrent->OnLButtonDown(view, flags, point);
}

void DrawToolManager::OnLButtonDblClk(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    if (m_pCurrent)
        m_pCurrent->OnLButtonDblClk(view, flags, point);
}

void DrawToolManager::OnLButtonUp(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    if (m_pCurrent)
        m_pCurrent->OnLButtonUp(view, flags, point);
}

void DrawToolManager::OnMouseMove(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point)
{
    if (m_pCurrent)
        m_pCurrent->OnMouseMove(view, flags, point);
}

void DrawToolManager::OnCancel()
{
    if (m_pCurrent)
        m_pCurrent->OnCancel();
}

void DrawToolManager::AddTool(IDrawTool* tool)
{
    // Add a tool once only, since DeleteAllTools deletes each entry of the list.
    if (tool)
        m_tools.push_back(tool);
}

void DrawToolManager::RemoveTool(IDrawTool* tool)
{
    m_tools.erase(std::remove(m_tools.begin(), m_tools.end(), tool), m_tools.end());
    // The caller owns the tool again and may delete it, so no further event may reach it through
    // m_pCurrent.
    if (m_pCurrent == tool)
        m_pCurrent = nullptr;
}

void DrawToolManager::DeleteAllTools()
{
    m_pCurrent = nullptr;
    for (IDrawTool* tool : m_tools)
        delete tool;
    m_tools.clear();
}

IDrawTool* DrawToolManager::FindTool(int id) const
{
    for (IDrawTool* tool : m_tools) {
        if (tool->GetToolID() == id)
            return tool;
    }
    return nullptr;
}

namespace {
struct ExtraTool {
    int id = -1;
    std::function<IDrawTool*()> maker;
};

ExtraTool& DrawToolExtra()
{
    // Constructed at the first call, so a maker can be registered even during static
    // initialisation elsewhere.
    static ExtraTool extra;
    return extra;
}

template <typename Tool, typename... Args>
IDrawTool* MakeDrawTool(int id, Args... args)
{
    auto* tool = new Tool(args...);
    // Set from outside the constructor, which lets one class serve several identifiers, as
    // PrintRectTool does for 3, 4, 7, 8 and 9.
    tool->SetToolID(id);
    return tool;
}
} // namespace

DrawToolMgrFactory* DrawToolMgrFactory::GetInstance()
{
    static DrawToolMgrFactory instance;
    return &instance;
}

void DrawToolMgrFactory::SetExtraToolMaker(int id, std::function<IDrawTool*()> maker)
{
    DrawToolExtra() = ExtraTool{id, std::move(maker)};
    // A manager made before gets the tool now.
    DrawToolMgrFactory* factory = GetInstance();
    // Uses find because GetToolManager(0) would build the manager here. If none exists yet, the
    // stored maker is picked up when it is built.
    const auto it = factory->m_managers.find(0);
    if (it == factory->m_managers.end() || !it->second || it->second->FindTool(id))
        return;
    // Calls the stored maker, as the parameter has been moved from.
    if (IDrawTool* tool = DrawToolExtra().maker()) {
        tool->SetToolID(id);
        it->second->AddTool(tool);
    }
}

DrawToolManager* DrawToolMgrFactory::GetToolManager(int kind)
{
    auto& slot = m_managers[kind];
    if (slot)
        return slot.get();
    slot = std::make_unique<DrawToolManager>();
    if (kind != 0)
        return slot.get();
    using namespace ZelkorPrint;
    DrawToolManager* m = slot.get();
    m->AddTool(MakeDrawTool<PrintTextTool>(2));
    m->AddTool(MakeDrawTool<PrintSelectTool>(0));
    m->AddTool(MakeDrawTool<PrintRollTool>(1));
    m->AddTool(MakeDrawTool<PrintPolyTool>(6));
    m->AddTool(MakeDrawTool<PrintPolyTool>(5));
    m->AddTool(MakeDrawTool<PrintRectTool>(4, CDrawRect::rectangle));
    m->AddTool(MakeDrawTool<PrintRectTool>(9, CDrawRect::roundRectangle));
    m->AddTool(MakeDrawTool<PrintRectTool>(7, CDrawRect::ellipse));
    m->AddTool(MakeDrawTool<PrintRectTool>(8, CDrawRect::ellipse));
    m->AddTool(MakeDrawTool<PrintRectTool>(3, CDrawRect::line));
    const ExtraTool& extra = DrawToolExtra();
    if (extra.maker) {
        IDrawTool* tool = extra.maker();
        if (tool) {
            tool->SetToolID(extra.id);
            // FindTool returns the first match, so an extra tool that reuses an identifier from
            // the list above is never selected by it.
            m->AddTool(tool);
        }
    }
    // Has to follow the AddTool calls, because SetToolID searches the list as it is now.
    m->SetToolID(0);
    return m;
}

namespace ZelkorPrint {

void BackToSelectTool()
{
    DrawToolMgrFactory::GetInstance()->GetToolManager(0)->SetToolID(0);
}

bool IsCurrentPrintTool(const IDrawTool* tool)
{
    return DrawToolMgrFactory::GetInstance()->GetToolManager(0)->GetCurrentTool() == tool;
}

} // namespace ZelkorPrint
