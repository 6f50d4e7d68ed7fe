#pragma once

// The tools of a designer and their registry. A tool gets the mouse events
// of the designer in logical units, with the key flags of the mouse message
// (shift 4, control 8, left button 1). A manager holds the tools of one kind
// of designer and passes every event to its current tool; the registry holds
// one manager per kind for the whole process.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/types/Geometry.h"

namespace ZelkorPrint {
class PrintDrawObjAdapter;
}

// Key flags of mouse messages.
constexpr unsigned MK_LBUTTON = 0x1;
constexpr unsigned MK_SHIFT = 0x4;
constexpr unsigned MK_CONTROL = 0x8;

class IDrawTool {
public:
    virtual ~IDrawTool() = default;
    virtual void SetToolID(int id) { m_nToolID = id; }
    virtual int GetToolID() const { return m_nToolID; }
    virtual void OnLButtonDown(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) = 0;
    virtual void OnLButtonDblClk(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) = 0;
    virtual void OnLButtonUp(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) = 0;
    virtual void OnMouseMove(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) = 0;
    // Ends what the tool is doing and makes the select tool current.
    virtual void OnCancel() = 0;

protected:
    IDrawTool() = default;
    IDrawTool(const IDrawTool&) = delete;
    IDrawTool& operator=(const IDrawTool&) = delete;
    int m_nToolID = 0;
};

class DrawToolManager : public IDrawTool {
public:
    DrawToolManager() = default;
    ~DrawToolManager() override;

    // Makes the first tool with the identifier current (none when no tool
    // has it).
    void SetToolID(int id) override;
    int GetToolID() const override;
    void OnLButtonDown(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonDblClk(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnLButtonUp(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnMouseMove(ZelkorPrint::PrintDrawObjAdapter* view, unsigned flags, const CPoint& point) override;
    void OnCancel() override;

    // Appends the tool; the manager owns it.
    virtual void AddTool(IDrawTool* tool);
    // Takes every entry of the tool out of the list without deleting it.
    virtual void RemoveTool(IDrawTool* tool);
    virtual void DeleteAllTools();
    virtual IDrawTool* FindTool(int id) const;

    IDrawTool* GetCurrentTool() const { return m_pCurrent; }

private:
    std::vector<IDrawTool*> m_tools;
    IDrawTool* m_pCurrent = nullptr;
};

class DrawToolMgrFactory {
public:
    static DrawToolMgrFactory* GetInstance();
    // The manager of the kind, made on first use; kind 0 gets the print
    // designer's tools.
    DrawToolManager* GetToolManager(int kind);

    // A build that carries more tools of kind 0 (the barcode tool) names
    // their maker; the tool is added last, with the given identifier (at
    // once to a manager of kind 0 made before).
    static void SetExtraToolMaker(int id, std::function<IDrawTool*()> maker);

private:
    DrawToolMgrFactory() = default;
    std::map<int, std::unique_ptr<DrawToolManager>> m_managers;
};

namespace ZelkorPrint {
// The registry's manager of kind 0 makes the select tool current.
void BackToSelectTool();
// Whether the tool is the current tool of kind 0.
bool IsCurrentPrintTool(const IDrawTool* tool);
} // namespace ZelkorPrint
