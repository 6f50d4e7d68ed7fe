#pragma once

// Selection operations and the alignment and size commands of the designer
// over one print layout, made on the stack for one operation. Selecting is
// not undoable; duplicating and every alignment are one undo step each. The
// reference of an alignment is the object selected first.

#include "platform/types/Geometry.h"

class CDrawBase;
class CTablePrintSetup;

namespace ZelkorPrint {

class PrintObjHelper {
public:
    explicit PrintObjHelper(CTablePrintSetup* setup) : m_pSetup(setup) {}

    bool IsSelected(const CDrawBase* object) const;
    // Without adding the selection is cleared first.
    void Select(CDrawBase* object, bool adding);
    void Deselect(CDrawBase* object);
    // Every object of the list that meets the rectangle, in list order.
    void SelectInRect(const CRect& rect, bool adding);
    // Copies of the selected objects added as one step, not selected; the
    // table object has no copy, and with nothing to copy no step is queued.
    void DuplicateSelection();

    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    // Moves the selection as a group to the middle of the page (logical
    // units): CenterVertically between top and bottom, CenterHorizontally
    // between left and right.
    void CenterVertically(const CRect& page);
    void CenterHorizontally(const CRect& page);
    void SpaceHorizontally();
    void SpaceVertically();
    void SameWidth();
    void SameHeight();
    void SameSize();

private:
    template <typename NewRect>
    void MoveSelection(std::size_t needed, NewRect newRect);
    void Space(bool vertical);
    void Center(const CRect& page, bool vertical);

    CTablePrintSetup* m_pSetup;
};

} // namespace ZelkorPrint
