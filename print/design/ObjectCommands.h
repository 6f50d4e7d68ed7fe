#pragma once

// Undoable steps of the designer that add, remove and select draw objects
// of a print layout. The layout owns the objects in its list; a command that
// took an object out of the list holds it for a later undo and frees it with
// itself. The table's own object is never added, removed or freed by them:
// the layout owns it for good, so a command given it does nothing.

#include <list>

#include "table/Command.h"

class CDrawBase;
class CTablePrintSetup;

namespace ZelkorTable {

class CommandAddObject : public Command {
public:
    // The layout becomes the object's owner.
    CommandAddObject(CTablePrintSetup* setup, CDrawBase* object);
    ~CommandAddObject() override;
    std::string Name() const override { return "添加图形对象"; }
    void Execute() override;
    void Unexecute() override;

private:
    CTablePrintSetup* m_pSetup;
    CDrawBase* m_pObject;
    bool m_bOwnsObject = false;
};

class CommandDeleteObject : public Command {
public:
    CommandDeleteObject(CTablePrintSetup* setup, CDrawBase* object);
    ~CommandDeleteObject() override;
    std::string Name() const override { return "删除图形对象"; }
    // Takes the object out of the layout, remembering the object before it.
    void Execute() override;
    // Puts it back right after that object (at the front when it was first,
    // at the end when that object is no longer listed).
    void Unexecute() override;

private:
    CTablePrintSetup* m_pSetup;
    CDrawBase* m_pObject;
    CDrawBase* m_pPrevious = nullptr;
    bool m_bOwnsObject = false;
};

class CommandSelectObject : public Command {
public:
    // The selection before is the current one; the selection after is a copy
    // of it when keepSelection is set, else empty.
    CommandSelectObject(CTablePrintSetup* setup, bool keepSelection);
    std::string Name() const override { return "选择图形对象"; }
    // Appends to the selection after, unless null or already there.
    void AddObject(CDrawBase* object);
    void Execute() override;
    void Unexecute() override;

private:
    CTablePrintSetup* m_pSetup;
    std::list<CDrawBase*> m_before;
    std::list<CDrawBase*> m_after;
};

// True for the table's own object, which no command adds, deletes or copies.
bool IsTableDrawObject(const CDrawBase* object);

} // namespace ZelkorTable
