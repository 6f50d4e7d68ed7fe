#pragma once

// Where the drop-down of a tree editor opens, in screen pixels: below the
// field when it fits above the screen's bottom, else above it; as wide as
// the field, or minWidth when the field is not at least 10 pixels wider;
// moved left to end with the field when it would pass the screen's right
// edge. The result holds (left, top) and the size in (right, bottom). The
// table's tree editor and the asset line's tree editors open alike.

#include "platform/types/Geometry.h"
#include "table/editor/GrivaneUiExport.h"

class QWidget;

namespace ZelkorTable {

GRIVANE_UI_API CRect PlaceDropDown(CRect box, CSize screen, int height, int minWidth);

// The field's window rectangle in screen pixels.
GRIVANE_UI_API CRect FieldScreenBox(const QWidget* field);
// The size of the field's screen; without a screen, the far corner of its
// box stands in for it.
GRIVANE_UI_API CSize FieldScreenSize(const QWidget* field, CRect box);

}  // namespace ZelkorTable
