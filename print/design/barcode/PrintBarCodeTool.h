#pragma once

// The barcode tool: drags a barcode open like a rectangle, one step named
// "serial". Install it before the first tool manager of kind 0 is made.

#include "print/design/PrintTools.h"

namespace ZelkorPrint {

class PrintBarCodeTool : public PrintRectTool {
protected:
    CDrawBase* NewObject(const CPoint& point) const override;
    const char* CommandName() const override { return "serial"; }
};

// Adds the barcode tool (identifier 10) to the print designer's tools.
void InstallBarCodeTool();

} // namespace ZelkorPrint
