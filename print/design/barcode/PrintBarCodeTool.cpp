/*
 * Gives the designer's rectangle tool a barcode to drag open, starting as a zero-size rectangle at
 * the given point.
 */
#include "print/design/barcode/PrintBarCodeTool.h"

#include "print/design/barcode/DrawBarCode.h"

namespace ZelkorPrint {

CDrawBase* PrintBarCodeTool::NewObject(const CPoint& point) const
{
    return new CDrawBarCode(CRect(point.x, point.y, point.x, point.y));
}

void InstallBarCodeTool()
{
    DrawToolMgrFactory::SetExtraToolMaker(10, [] { return new PrintBarCodeTool; });
}

} // namespace ZelkorPrint
