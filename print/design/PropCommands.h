#pragma once

// Undoable property edits of draw objects: pen, brush and binding of shapes
// (the drawing-properties dialog), text, font and binding of text areas
// (the text dialog). Each records the object's values at construction and
// puts them back when undone.

#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/types/LogFont.h"
#include "table/Command.h"

class CDrawBase;
class CDrawText;

namespace ZelkorTable {

class CommandDrawProp : public Command {
public:
    CommandDrawProp(CDrawBase* object, const LOGPEN& pen, const LOGBRUSH& brush, int bindPosition, bool bindToTable);
    std::string Name() const override { return "属性"; }
    void Execute() override;
    void Unexecute() override;

private:
    struct Values {
        LOGPEN pen;
        LOGBRUSH brush;
        int bindPosition;
        bool bindToTable;
    };
    void Apply(const Values& values);

    CDrawBase* m_pObject;
    Values m_new;
    Values m_old;
};

class CommandTextProp : public Command {
public:
    CommandTextProp(CDrawText* object, const std::string& text, const LogFont& font, int bindPosition,
                    bool bindToTable);
    std::string Name() const override { return "设置文本属性"; }
    void Execute() override;
    void Unexecute() override;

private:
    struct Values {
        std::string text;
        LogFont font;
        int bindPosition;
        bool bindToTable;
    };
    void Apply(const Values& values);

    CDrawText* m_pObject;
    Values m_new;
    Values m_old;
};

} // namespace ZelkorTable
