#pragma once

// The undoable edit of a barcode's settings: value text, bar sizes, type,
// rotation, readable text and binding. It records the barcode's values when
// made; the new ones come with SetNewValues after the dialog applied them.

#include <string>

#include "table/Command.h"

class CDrawBarCode;

namespace ZelkorTable {

class CommandBarCodeProp : public Command {
public:
    explicit CommandBarCodeProp(CDrawBarCode* object);
    std::string Name() const override { return "条码"; }
    void SetNewValues(const std::string& text, int narrow, int wide, int height, int above, int type, int rotate,
                      int read, int bindPosition, bool bindToTable);
    void Execute() override;
    void Unexecute() override;

    struct Values {
        std::string text;
        int narrow = 6;
        int wide = 18;
        int height = 300;
        int above = 0;
        int type = 2;
        int rotate = 0;
        int read = 4;
        int bindPosition = 0;
        bool bindToTable = false;
    };

private:
    void Apply(const Values& values);

    CDrawBarCode* m_pObject;
    Values m_old;
    Values m_new;
};

} // namespace ZelkorTable
