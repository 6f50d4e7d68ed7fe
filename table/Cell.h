#pragma once

// One cell of a table: the text it holds in design mode, the names under
// which it is stored and addressed, its merge geometry, its design attribute
// word, a run-time flag word and a pointer to a shared CellStyle that its
// type, number format, font, colours and borders come from.
//
// Copying a cell copies everything but the run-time flags (audit and formula
// marks), which a copy starts without; the style pointer is copied, not the
// style. Moving a cell (as the table's store does when it grows or shrinks)
// keeps its run-time flags with it.
//
// Of a table's many cells few have a name, description, remark or
// dictionary, and a result table's have none: those four live in one block
// of their own, made when the first of them is set to a text and kept for
// the cell's life, so a cell that has none costs neither their room nor
// their making and freeing.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/GdiObjects.h"
#include "platform/types/Color.h"
#include "platform/types/Geometry.h"
#include "platform/types/LogFont.h"
#include "table/GrivaneExport.h"

class CDC;
class CTable;

namespace ZelkorTable {
class CellStyle;
class StyleManager;
} // namespace ZelkorTable

class GRIVANE_API CCell {
public:
    // Design attribute bits.
    static constexpr std::uint32_t ATTR_EFFECTIVE = 0x1;  // not covered by a merged area
    static constexpr std::uint32_t ATTR_STORE = 0x2;      // stored in the database
    static constexpr std::uint32_t ATTR_CONVERT = 0x4;    // takes part in precision conversion
    static constexpr std::uint32_t ATTR_SUM = 0x8;        // summed when units are aggregated
    static constexpr std::uint32_t ATTR_KEY = 0x10;       // key cell; its key order counts
    static constexpr std::uint32_t ATTR_NEW = 0x20;       // set in every new cell
    static constexpr std::uint32_t ATTR_READONLY = 0x40;
    static constexpr std::uint32_t ATTR_EDITOR5 = 0x80;   // host editor under key 5
    static constexpr std::uint32_t ATTR_EDITOR6 = 0x100;  // host editor under key 6
    static constexpr std::uint32_t ATTR_INITIAL = ATTR_EFFECTIVE | ATTR_SUM | ATTR_NEW;

    // Run-time bits (never saved).
    static constexpr std::uint16_t RUN_AUDIT_ERROR = 0x1;
    static constexpr std::uint16_t RUN_REASON_AUDIT_ERROR = 0x2;
    static constexpr std::uint16_t RUN_FORMULA = 0x4;      // value produced by a formula
    static constexpr std::uint16_t RUN_FORMULA2 = 0x8;

    static constexpr std::uint16_t NO_KEY_ORDER = 0xFFFF;

    CCell();
    CCell(const CCell& other);
    // A copy holding `text` in place of the other's text (a result cell
    // written from its design cell): the other's text is not copied.
    CCell(const CCell& other, std::string&& text);
    // The same holding a copy of `text` (a text its writer made in a
    // buffer), without a string of its own to move from. A view only: a
    // literal goes to the form above.
    CCell(const CCell& other, std::same_as<std::string_view> auto text) : CCell(other, text, 0) {}
    CCell& operator=(const CCell& other);
    CCell(CCell&& other) noexcept;
    CCell& operator=(CCell&& other) noexcept;
    // Inline: a result table frees its cells by the ten thousand.
    ~CCell() = default;

    std::string GetText() const { return m_strText; }
    // The text without a copy, valid until the text changes.
    const std::string& GetTextRef() const { return m_strText; }
    // A copy reuses the room the old text had; a text made for the cell (a
    // result writer's, a temporary) is moved in once, not into a parameter
    // first.
    void SetText(const std::string& text)
    {
        m_strText = text;
        m_nNumberState = NUMBER_UNREAD;
    }
    void SetText(std::string&& text)
    {
        m_strText = std::move(text);
        m_nNumberState = NUMBER_UNREAD;
    }
    // The text emptied, for a writer that makes the new one where the cell
    // keeps it (a fill writing a cell for every record) instead of moving
    // it in. Its number is read from what is written, so none may be read
    // until the writing is done.
    std::string& EmptiedText()
    {
        m_strText.clear();
        m_nNumberState = NUMBER_UNREAD;
        return m_strText;
    }

    // The text read as a number (TextToNumber). Scripts read a numeric
    // cell's number on every access, so it is read from the text once and
    // kept until the text changes (copies and moves keep it with the text).
    // Reading it writes the kept number: like the rest of a table, a cell
    // is read by one thread at a time.
    double GetTextNumber() const
    {
        if (m_nNumberState == NUMBER_UNREAD)
            ReadTextNumber();
        return m_dNumber;
    }
    // True when the text is exactly what printf's "%f" writes for
    // GetTextNumber() (a number written by a script that way, most often).
    bool IsFixedNumberText() const
    {
        if (m_nNumberState == NUMBER_UNREAD)
            ReadTextNumber();
        return m_nNumberState == NUMBER_FIXED_TEXT;
    }
    // A text read as a decimal number: leading blanks, one sign, digits
    // with one "."; an exponent is read too. Anything else, the empty text
    // included, reads as 0 (so do "nan", "inf" and hexadecimal numbers); a
    // number too large for a double reads as an infinity.
    static double TextToNumber(std::string_view text);
    std::string GetName() const { return NameRef(&CellNames::m_strName); }
    // The name without a copy, valid until the name changes.
    const std::string& GetNameRef() const { return NameRef(&CellNames::m_strName); }
    void SetName(std::string name) { SetNameText(&CellNames::m_strName, std::move(name)); }
    std::string GetDescription() const { return NameRef(&CellNames::m_strDescription); }
    const std::string& GetDescriptionRef() const { return NameRef(&CellNames::m_strDescription); }
    void SetDescription(std::string text) { SetNameText(&CellNames::m_strDescription, std::move(text)); }
    std::string GetRemark() const { return NameRef(&CellNames::m_strRemark); }
    void SetRemark(std::string text) { SetNameText(&CellNames::m_strRemark, std::move(text)); }
    std::string GetDictName() const { return NameRef(&CellNames::m_strDictName); }
    const std::string& GetDictNameRef() const { return NameRef(&CellNames::m_strDictName); }
    void SetDictName(std::string name) { SetNameText(&CellNames::m_strDictName, std::move(name)); }
    std::uint16_t GetKeyOrder() const { return m_nKeyOrder; }
    void SetKeyOrder(std::uint16_t order) { m_nKeyOrder = order; }
    const ZelkorTable::CellStyle* GetStyle() const { return m_pStyle; }
    void SetStyle(const ZelkorTable::CellStyle* style) { m_pStyle = style; }
    // 0 the stored code, 1 the dictionary item name, other: code, blank, name.
    int GetDisplayType() const { return m_nDisplayType; }
    void SetDisplayType(int type) { m_nDisplayType = type; }

    std::uint32_t GetAttributes() const { return m_nAttributes; }
    // 1 when any bit of the mask is set.
    int GetAttribute(std::uint32_t mask) const { return (m_nAttributes & mask) != 0; }
    void SetAttribute(std::uint32_t mask, bool on);
    int GetRunAttribute(std::uint16_t mask) const { return (m_nRunAttributes & mask) != 0; }
    void SetRunAttribute(std::uint16_t mask, bool on);

    // The bit values themselves (non-zero when set).
    int IsEffective() const { return static_cast<int>(m_nAttributes & ATTR_EFFECTIVE); }
    int IsStore() const { return static_cast<int>(m_nAttributes & ATTR_STORE); }
    int IsConvert() const { return static_cast<int>(m_nAttributes & ATTR_CONVERT); }
    int IsPrecision() const { return IsConvert(); }
    int IsSum() const { return static_cast<int>(m_nAttributes & ATTR_SUM); }
    int IsAuditError() const { return m_nRunAttributes & RUN_AUDIT_ERROR; }
    int IsReasonAuditError() const { return m_nRunAttributes & RUN_REASON_AUDIT_ERROR; }
    bool IsFieldName() const { return false; }

    // Merge geometry: an effective cell holds the size of its area (columns,
    // rows), a covered cell its offset back to the area's owner.
    CSize GetCoveredScale() const { return IsEffective() ? m_MergeExtent : CSize(1, 1); }
    CSize GetMappingBox() const { return IsEffective() ? CSize(0, 0) : m_MergeExtent; }
    void SetCoveredScale(CSize extent) { m_MergeExtent = extent; }
    void SetMappingBox(CSize offset) { m_MergeExtent = offset; }

    // From the style (a cell without a style reads the default style).
    int GetDataType() const;  // 0 text, 1 numeric, 2 logical, 3 date, 4 picture, 6 none
    bool IsText() const { return GetDataType() == 0; }
    bool IsNumeric() const { return GetDataType() == 1; }
    bool IsDate() const { return GetDataType() == 3; }
    bool IsPicture() const { return GetDataType() == 4; }
    int GetDecimal() const;
    int GetTextWidth() const;
    int GetInputType() const;
    unsigned GetHoriAlign() const;
    unsigned GetVertAlign() const;
    COLORREF GetBackColor() const;
    COLORREF GetForeColor() const;
    LOGFONTA GetFont() const;
    COLORREF GetLineColor() const;  // the left border's colour
    int GetPenSize(int edge) const; // 0 left, 1 right, 2 top, 3 bottom; 0 otherwise
    bool IsThousand() const;
    bool IsShrinkToFit() const;
    bool IsWordBreak() const;
    bool IsVarText() const;
    bool IsShowZero() const;

    bool IsReadOnly() const;
    bool IsNoEdit() const;
    bool IsSumable() const;
    bool IsDictionInputType() const;
    bool IsCheckWidth() const;
    // 1 or 2 sets that audit mark; any other value clears both.
    void SetAuditErrorFlag(int flag);

    // The database column type: "M", "C20", "N20.2", "L1", "D8" or empty.
    std::string GetCellTypeLenString() const;

    // The table's default header font: 宋体, 9 points.
    static void GetLogFont(LOGFONTA* font);

    // The size the cell's text needs on the context, in its logical units:
    // (0, 0) for an owner spanning several columns or rows; a split text
    // ("a//b") measures as empty, a number as it is shown.
    CSize GetExtent(CDC* dc) const;
    // The text GetExtent measures, in its cell font: false for an owner
    // spanning several columns or rows, which measures nothing.
    bool GetExtentText(std::string& text) const;
    // The same text without copying it where it is the cell's own: the
    // cell's text, else `scratch` holding the shown number or the empty
    // text of a split one; null where GetExtentText gives false (`scratch`
    // then untouched). A column's fit reads every row's text this way.
    const std::string* ExtentText(std::string& scratch) const;
    // Whether ExtentText shows the cell's own text as a number, formatted
    // by FormatNumericText with these thousands marks and decimals.
    bool ExtentNumber(bool& thousands, int& decimals) const;
    // A font height in points as table units (5 a point), kept within
    // what any page can show.
    static int FontHeightUnits(double points);

    // The renderer's print pens: solid black, 5, 10, 15 and 20 units wide
    // for indexes 0 to 3; any other index gives the first.
    struct GRIVANE_API FixedPen {
        const CPen& operator[](int index) const;
    };
    static const FixedPen m_FixedPen;

    // What a table shows in its cells outside data mode: 0 text, 1 names,
    // 2 zeros, 3 descriptions, 4 field definitions, 5 types and lengths.
    static int m_nDispContent;
    // Drawing mode of the renderer; 2 is the read-only, colourless mode.
    static int m_nDrawMode;
    static bool IsDrawReadOnly() { return m_nDrawMode == 2; }
    static bool IsPrintNoColor() { return m_nDrawMode == 2; }

protected:
    // Back to the initial name, merge extent, display type, key order and
    // flags; text, description, remark, dictionary and style stay.
    void Init();

private:
    friend class CTable;

    // The texts a cell seldom has. Once made, the block stays until the
    // cell ends or is moved onto (a reference to one of its texts lasts as
    // long as the texts' own strings did when they were the cell's).
    struct CellNames {
        std::string m_strName;
        std::string m_strDescription;
        std::string m_strRemark;
        std::string m_strDictName;
        bool IsEmpty() const
        {
            return m_strName.empty() && m_strDescription.empty() && m_strRemark.empty() && m_strDictName.empty();
        }
    };
    // What a cell without the block reads for each of them.
    static const std::string s_strNoText;

    const std::string& NameRef(std::string CellNames::* member) const
    {
        return m_pNames ? (*m_pNames).*member : s_strNoText;
    }
    // An empty text needs no block: one not made stays so.
    void SetNameText(std::string CellNames::* member, std::string&& text)
    {
        if (m_pNames)
            (*m_pNames).*member = std::move(text);
        else if (!text.empty())
            MakeNames(member, std::move(text));
    }
    void MakeNames(std::string CellNames::* member, std::string&& text);

    const ZelkorTable::CellStyle& Style() const;
    void ReadTextNumber() const;
    // The two copies holding a text of their own, whichever way it comes.
    // By value: a view travels in two registers. Taken by reference, the
    // view a writer built an instant before went through memory and was
    // read back whole before both of its stores had landed, and every cell
    // of a result waited for them.
    template <class Text>
    CCell(const CCell& other, Text text, int);
    // The other's name, description, remark and dictionary into a cell
    // that has none (a new one): a block only when one of them is set.
    void CopyNamesOf(const CCell& other)
    {
        if (other.m_pNames && !other.m_pNames->IsEmpty())
            CopyNamesFrom(*other.m_pNames);
    }
    void CopyNamesFrom(const CellNames& names);
    // The other's four texts, as a copy assigns them.
    void AssignNamesOf(const CCell& other);

    // What m_dNumber holds: nothing yet, the text's number, or the number
    // whose "%f" text the text is.
    static constexpr std::uint8_t NUMBER_UNREAD = 0;
    static constexpr std::uint8_t NUMBER_READ = 1;
    static constexpr std::uint8_t NUMBER_FIXED_TEXT = 2;

    // What a loop over many cells reads of each (flags, number, style,
    // merge geometry and the text with its short-text buffer) comes first,
    // within 64 bytes of the cell's start.
    std::uint16_t m_nRunAttributes = 0;
    mutable std::uint8_t m_nNumberState = NUMBER_UNREAD;
    std::uint32_t m_nAttributes = ATTR_INITIAL;
    mutable double m_dNumber = 0;
    const ZelkorTable::CellStyle* m_pStyle = nullptr;
    CSize m_MergeExtent{1, 1};
    std::string m_strText;
    std::unique_ptr<CellNames> m_pNames;
    std::uint16_t m_nKeyOrder = NO_KEY_ORDER;
    int m_nDisplayType = 1;
};

// Inline, for a result table makes each of its cells this way by the ten
// thousand: the other texts start empty, as most of the other's are.
template <class Text>
inline CCell::CCell(const CCell& other, Text text, int)
    : m_nRunAttributes(0),
      m_nNumberState(NUMBER_UNREAD),
      m_nAttributes(other.m_nAttributes),
      m_dNumber(other.m_dNumber),
      m_pStyle(other.m_pStyle),
      m_MergeExtent(other.m_MergeExtent),
      m_strText(std::move(text)),
      m_nKeyOrder(other.m_nKeyOrder),
      m_nDisplayType(other.m_nDisplayType)
{
    CopyNamesOf(other);
}

inline CCell::CCell(const CCell& other, std::string&& text) : CCell(other, std::move(text), 0) {}

// Assigns the source to the target; across managers the target gets its own
// manager's style equal to the source's, or that manager's default style.
GRIVANE_API void CopyCellWithStyle(CCell& target, ZelkorTable::StyleManager* targetManager, const CCell& source,
                                   ZelkorTable::StyleManager* sourceManager);
