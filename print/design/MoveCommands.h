#pragma once

// Undoable moves and resizes of draw objects. CommandMove moves objects to
// new rectangles itself; the state pairs record a drag that the mouse has
// already done: the "previous" half undoes it, the other half redoes it, and
// a macro holds the previous halves of all dragged objects before their
// after halves.

#include <vector>

#include "platform/types/Geometry.h"
#include "table/Command.h"

class CDrawBase;

namespace ZelkorTable {

class CommandMove : public Command {
public:
    std::string Name() const override { return "移动"; }
    // The object's current position becomes its old rectangle.
    void AddObject(CDrawBase* object, const CRect& newRect);
    void Execute() override;
    void Unexecute() override;

private:
    std::vector<CDrawBase*> m_objects;
    std::vector<CRect> m_oldRects;
    std::vector<CRect> m_newRects;
};

class CommandPrevMovestate : public Command {
public:
    explicit CommandPrevMovestate(CDrawBase* object);
    std::string Name() const override { return "移动"; }
    void Execute() override {}
    void Unexecute() override;

private:
    CDrawBase* m_pObject;
    CRect m_position;
};

class CommandMovestate : public Command {
public:
    explicit CommandMovestate(CDrawBase* object);
    std::string Name() const override { return "移动"; }
    void Execute() override;
    void Unexecute() override {}

private:
    CDrawBase* m_pObject;
    CRect m_position;
};

class CommandPrevSizestate : public Command {
public:
    CommandPrevSizestate(CDrawBase* object, int handle);
    std::string Name() const override { return "大小"; }
    void Execute() override {}
    void Unexecute() override;

private:
    CDrawBase* m_pObject;
    int m_nHandle;
    CPoint m_point;
};

class CommandSizestate : public Command {
public:
    CommandSizestate(CDrawBase* object, int handle);
    std::string Name() const override { return "大小"; }
    void Execute() override;
    void Unexecute() override {}

private:
    CDrawBase* m_pObject;
    int m_nHandle;
    CPoint m_point;
};

} // namespace ZelkorTable
