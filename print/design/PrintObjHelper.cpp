/*
 * Changes the selection of a layout and arranges the selected objects. Selecting edits m_selection
 * directly, without an undo step. Aligning, sizing, centring and spacing work out one new
 * rectangle per selected object and pass them to the setup as a single CommandMove, so one undo
 * reverts the whole arrangement. The first selected object is the reference for aligning and
 * sizing, which makes the order of the selection matter.
 */
#include "print/design/PrintObjHelper.h"

#include <algorithm>
#include <map>
#include <vector>

#include "print/design/MoveCommands.h"
#include "print/design/ObjectCommands.h"
#include "table/CommandMacro.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

namespace {
CRect ObjHelperNormalPosition(const CDrawBase* object)
{
    // Works on a copy: a position running from 50 to 10 is read as 10 to 50 while the object stays
    // as it is.
    CRect r = object->GetPosition();
    r.NormalizeRect();
    return r;
}

// The bounds of all rectangles; unlike UnionRect, lines (of no width or no
// height) count too.
CRect ObjHelperBounds(const std::vector<CRect>& rects)
{
    // Needs at least one rectangle; both callers return early on an empty selection.
    CRect u = rects.front();
    for (const CRect& r : rects) {
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}
} // namespace

bool PrintObjHelper::IsSelected(const CDrawBase* object) const
{
    const auto& sel = m_pSetup->m_selection;
    return std::find(sel.begin(), sel.end(), object) != sel.end();
}

void PrintObjHelper::Select(CDrawBase* object, bool adding)
{
    // A null object without adding therefore just clears the selection.
    if (!adding)
        m_pSetup->m_selection.clear();
    if (object && !IsSelected(object))
        m_pSetup->m_selection.push_back(object);
}

void PrintObjHelper::Deselect(CDrawBase* object)
{
    m_pSetup->m_selection.remove(object);
}

void PrintObjHelper::SelectInRect(const CRect& rect, bool adding)
{
    if (!adding)
        m_pSetup->m_selection.clear();
    for (CDrawBase* object : *m_pSetup->GetObjects()) {
        // Objects already selected keep their place, so adding by rectangle does not change the
        // reference object.
        if (object->Intersects(rect) && !IsSelected(object))
            m_pSetup->m_selection.push_back(object);
    }
}

void PrintObjHelper::DuplicateSelection()
{
    if (m_pSetup->m_selection.empty())
        return;
    // Held by a unique_ptr until Execute takes it: if nothing could be copied, the macro is freed
    // and no undo step appears.
    auto macro = std::make_unique<ZelkorTable::CommandMacro>("选择图形对象");
    bool copied = false;
    for (CDrawBase* object : m_pSetup->m_selection) {
        if (ZelkorTable::IsTableDrawObject(object))
            continue;
        CDrawBase* copy = object->Clone();
        if (!copy)
            continue;
        macro->Add(new ZelkorTable::CommandAddObject(m_pSetup, copy));
        copied = true;
    }
    if (copied)
        m_pSetup->Execute(macro.release());
}

// Shared path of aligning, sizing and centring: newRect receives an object's normalised rectangle
// and the reference, and returns the target. Fewer than needed objects means no command at all.
template <typename NewRect>
void PrintObjHelper::MoveSelection(std::size_t needed, NewRect newRect)
{
    const auto& sel = m_pSetup->m_selection;
    if (sel.size() < needed || sel.empty())
        return;
    // A copy taken before anything moves, so all targets are computed from the same reference.
    const CRect ref = ObjHelperNormalPosition(sel.front());
    auto* move = new ZelkorTable::CommandMove;
    for (CDrawBase* object : sel)
        move->AddObject(object, newRect(ObjHelperNormalPosition(object), ref));
    m_pSetup->Execute(move);
}

void PrintObjHelper::AlignLeft()
{
    // With the reference's left edge at 100, an object from 140 to 180 shifts by -40 to 100 to
    // 140; its width is unchanged.
    MoveSelection(2, [](CRect r, const CRect& ref) { r.OffsetRect(ref.left - r.left, 0); return r; });
}

void PrintObjHelper::AlignRight()
{
    MoveSelection(2, [](CRect r, const CRect& ref) { r.OffsetRect(ref.right - r.right, 0); return r; });
}

void PrintObjHelper::AlignTop()
{
    MoveSelection(2, [](CRect r, const CRect& ref) { r.OffsetRect(0, ref.top - r.top); return r; });
}

void PrintObjHelper::AlignBottom()
{
    MoveSelection(2, [](CRect r, const CRect& ref) { r.OffsetRect(0, ref.bottom - r.bottom); return r; });
}

void PrintObjHelper::SameWidth()
{
    // The left edge stays put: a reference 50 wide turns 20 to 40 into 20 to 70.
    MoveSelection(2, [](CRect r, const CRect& ref) { r.right = r.left + ref.Width(); return r; });
}

void PrintObjHelper::SameHeight()
{
    MoveSelection(2, [](CRect r, const CRect& ref) { r.bottom = r.top + ref.Height(); return r; });
}

void PrintObjHelper::SameSize()
{
    MoveSelection(2, [](CRect r, const CRect& ref) {
        r.right = r.left + ref.Width();
        r.bottom = r.top + ref.Height();
        return r;
    });
}

void PrintObjHelper::Center(const CRect& page, bool vertical)
{
    const auto& sel = m_pSetup->m_selection;
    if (sel.empty())
        return;
    std::vector<CRect> rects;
    for (const CDrawBase* object : sel)
        rects.push_back(ObjHelperNormalPosition(object));
    const CRect u = ObjHelperBounds(rects);
    // One offset for the whole group keeps the objects' distances to each other. On a page from 0
    // to 2000, a selection from 100 to 500 gets 1000 - 300 = 700 and ends up from 800 to 1200.
    const int offset = vertical ? (page.top + page.bottom) / 2 - (u.top + u.bottom) / 2
                                : (page.left + page.right) / 2 - (u.left + u.right) / 2;
    // A single object is enough here, as the page and not another object is the reference.
    MoveSelection(1, [&](CRect r, const CRect&) {
        vertical ? r.OffsetRect(0, offset) : r.OffsetRect(offset, 0);
        return r;
    });
}

void PrintObjHelper::CenterVertically(const CRect& page)
{
    Center(page, true);
}

void PrintObjHelper::CenterHorizontally(const CRect& page)
{
    Center(page, false);
}

// Spreads rows or columns so that the gaps between them are equal, starting from the first one,
// which stays where it is. Three objects of 40 at 0, 100 and 260 span 300 and add up to 120, so
// the gap is (300 - 120) / 2 = 90 and they land at 0, 130 and 260.
void PrintObjHelper::Space(bool vertical)
{
    const auto& sel = m_pSetup->m_selection;
    if (sel.size() < 3)
        return;
    // Objects with exactly the same leading edge form one row (or column);
    // the rows are placed in the order of that edge.
    std::map<int, std::vector<CDrawBase*>> groups;
    std::vector<CRect> rects;
    long long sum = 0;
    for (CDrawBase* object : sel) {
        const CRect r = ObjHelperNormalPosition(object);
        rects.push_back(r);
        groups[vertical ? r.top : r.left].push_back(object);
        sum += vertical ? r.Height() : r.Width();
    }
    const CRect u = ObjHelperBounds(rects);
    const long long span = vertical ? u.Height() : u.Width();
    long long gap = 0;
    // Two groups have no inner one to shift, and a span no larger than the sum leaves no room; in
    // both cases the gap stays 0.
    if (groups.size() > 2 && span > sum)
        gap = (span - sum) / static_cast<long long>(groups.size() - 1);

    auto* move = new ZelkorTable::CommandMove;
    // The objects keep their positions, yet a command is still executed, so the action takes an
    // undo step either way.
    if (gap < 1) {
        for (CDrawBase* object : sel)
            move->AddObject(object, object->GetPosition());
        m_pSetup->Execute(move);
        return;
    }
    std::map<CDrawBase*, CRect> placed;
    long long at = vertical ? u.top : u.left;
    for (const auto& [edge, members] : groups) {
        long long tallest = 0;
        for (CDrawBase* object : members) {
            CRect r = ObjHelperNormalPosition(object);
            const int size = vertical ? r.Height() : r.Width();
            // Puts the leading edge on the running position; members of one group all land on the
            // same edge.
            vertical ? r.OffsetRect(0, static_cast<int>(at - r.top)) : r.OffsetRect(static_cast<int>(at - r.left), 0);
            placed[object] = r;
            tallest = std::max<long long>(tallest, size);
        }
        // The largest member sets where the next group starts, so none of this group's members
        // reaches into it.
        at += tallest + gap;
    }
    // Goes back to selection order, since the loop above visited the objects by edge.
    for (CDrawBase* object : sel)
        move->AddObject(object, placed[object]);
    m_pSetup->Execute(move);
}

void PrintObjHelper::SpaceHorizontally()
{
    Space(false);
}

void PrintObjHelper::SpaceVertically()
{
    Space(true);
}

} // namespace ZelkorPrint
