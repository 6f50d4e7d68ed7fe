#pragma once

// The shared styles of one book. A manager owns one copy of each distinct
// style and hands out pointers to it; cells only point to styles. Styles are
// never changed in place: a new look is asked for with NewStyle, which gives
// the held style equal to the wanted one or inserts a new one.
//
// Lifetime: counted references. Every table over the manager calls AddRef
// and Release; the Release that takes the count from 1 to 0 deletes the
// manager. A manager whose count never rose above 0 is deleted by its
// creator.
//
// The alias table lets a style number read from a book find the style that
// replaced a duplicate of it (two equal styles of a book are one here).

#include <set>
#include <unordered_map>
#include <vector>

#include "platform/types/LogFont.h"
#include "table/GrivaneExport.h"

class IProperties;
class Properties;

namespace ZelkorTable {

class CellStyle;

class GRIVANE_API StyleManager {
public:
    StyleManager();
    virtual ~StyleManager();
    StyleManager(const StyleManager&) = delete;
    StyleManager& operator=(const StyleManager&) = delete;

    // The style of the base (or a default style) with the cell property keys
    // applied and the font replaced when one is given.
    virtual const CellStyle* NewStyle(const CellStyle* base, const IProperties& keys, const LOGFONTA* font);
    // A style read from a book under its number: a default style with the
    // keys and font applied. When an equal style is held, a number of 0 or
    // more becomes an alias of it.
    virtual const CellStyle* NewStyle(const IProperties& keys, const LOGFONTA* font, int number);
    // A copy of the base (or a default style) under the number. NewStyle(nullptr, -1)
    // is the default style.
    virtual const CellStyle* NewStyle(const CellStyle* base, int number);
    // The held style equal to the given one, or null.
    virtual const CellStyle* Find(const CellStyle* style) const;
    // The first style in set order with that ID, else the alias of the
    // number, else null.
    virtual const CellStyle* Find(unsigned number) const;
    // So that Find(0) names a number, not a null style.
    const CellStyle* Find(int number) const { return Find(static_cast<unsigned>(number)); }

    void AddRef();
    void Release();
    int GetRefCount() const { return m_nRefCount; }

    // Gives the styles the IDs 0, 1, 2, ... in set order.
    void ReNumber();
    // Empties the alias table.
    void ClearTempStyles();
    // Deletes every style not in used, and the aliases that led to them.
    void PurgeStyles(const std::vector<const CellStyle*>& used);

    // The held styles in set order (the order ReNumber numbers them in).
    std::vector<const CellStyle*> GetStyles() const;
    std::size_t GetStyleCount() const { return m_styles.size(); }

protected:
    // Applies the style keys of the bag, in key order, to the style.
    void SetStyleAttribute(CellStyle* style, const Properties* keys);
    void DestroyAllStyles();

private:
    struct StyleLess {
        using is_transparent = void;
        bool operator()(const CellStyle* a, const CellStyle* b) const;
    };

    // Inserts the new style, or deletes it and gives the equal held one.
    const CellStyle* Intern(CellStyle* style, bool* wasHeld = nullptr);
    void ApplyKeys(CellStyle* style, const IProperties& keys);

    std::set<CellStyle*, StyleLess> m_styles;
    std::unordered_map<unsigned, const CellStyle*> m_aliases;
    int m_nRefCount = 0;

    // ID -> first style of that ID in set order; rebuilt on demand after the
    // set or the IDs changed, so that a book reader's many Find(number) calls
    // do not walk the set each time.
    mutable std::unordered_map<unsigned, const CellStyle*> m_idIndex;
    mutable bool m_bIdIndexValid = false;
};

} // namespace ZelkorTable
