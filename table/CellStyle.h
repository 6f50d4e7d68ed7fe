#pragma once

// The look of a cell: number format, text limits, alignment, colours, font
// and borders. Styles are immutable values shared between cells; only the
// StyleManager that owns one fills it. Two styles are equal when every
// attribute but the ID is; operator< orders them attribute by attribute in
// the declared order (the font field by field, its face name in GBK byte
// order), so that a manager numbers its styles the same on every run.

#include <cstdint>

#include "platform/types/Color.h"
#include "platform/types/LogFont.h"
#include "table/GrivaneExport.h"

namespace ZelkorTable {

class GRIVANE_API CellStyle {
public:
    struct Border {
        int LineStyle = 0;
        int LineWidth = 1;
        COLORREF LineColor = 0;
        bool Display = true;  // the border is drawn

        bool operator==(const Border&) const = default;
    };

    enum BorderIndex { LeftBorder, RightBorder, TopBorder, BottomBorder, DiagLeftBorder, DiagRightBorder,
                       BorderCount };

    CellStyle();
    CellStyle(const CellStyle& other);
    CellStyle& operator=(const CellStyle& other);
    virtual ~CellStyle();

    bool operator==(const CellStyle& other) const;
    bool operator<(const CellStyle& other) const;

    // The font of a new style: 宋体, 11 points, GB2312 character set.
    static void GetDefaultLogFont(LOGFONTA* font);

    unsigned int GetID() const { return m_nID; }
    unsigned int GetHoriAlign() const { return m_nHoriAlign; }
    unsigned int GetVertAlign() const { return m_nVertAlign; }
    unsigned int GetInputType() const { return m_nInputType; }
    unsigned int GetDataType() const { return m_nDataType; }
    unsigned int GetDecimal() const { return m_nDecimal; }
    unsigned int GetTextLength() const { return m_nTextLength; }
    COLORREF GetBackColor() const { return m_BackColor; }
    COLORREF GetForeColor() const { return m_ForeColor; }
    LOGFONTA GetFont() const { return m_Font; }
    // The font without a copy, for drawing and comparing.
    const LOGFONTA& GetFontRef() const { return m_Font; }
    bool IsShrinkToFit() const { return m_bShrinkToFit; }
    bool IsWrapText() const { return m_bWrapText; }
    bool IsVarText() const { return m_bVarText; }
    bool IsWidthCheck() const { return m_bWidthCheck; }
    bool IsThousandMark() const { return m_bThousandMark; }
    bool IsHideFormula() const { return m_bHideFormula; }
    bool IsProtected() const { return m_bProtected; }
    bool IsShowZero() const { return m_bShowZero; }
    const Border& GetLeftBorder() const { return m_Borders[LeftBorder]; }
    const Border& GetRightBorder() const { return m_Borders[RightBorder]; }
    const Border& GetTopBorder() const { return m_Borders[TopBorder]; }
    const Border& GetBottomBorder() const { return m_Borders[BottomBorder]; }
    const Border& GetDiagLeftBorder() const { return m_Borders[DiagLeftBorder]; }
    const Border& GetDiagRightBorder() const { return m_Borders[DiagRightBorder]; }

    // Three-way comparison behind operator< (ID skipped): <0, 0, >0.
    static int Compare(const CellStyle& a, const CellStyle& b);

private:
    friend class StyleManager;

    std::uint32_t m_nID = 0;
    std::uint32_t m_nHoriAlign = 0;  // DrawText flags: 0 left, 1 centre, 2 right
    std::uint32_t m_nVertAlign = 4;  // 0 top, 4 centre, 8 bottom
    std::uint32_t m_nInputType = 0;
    std::uint32_t m_nDataType = 1;   // 0 text, 1 numeric, 3 date, 4 picture
    std::uint32_t m_nDecimal = 2;
    std::uint16_t m_nTextLength = 20;
    COLORREF m_BackColor = 0xFFFFFF;
    COLORREF m_ForeColor = 0;
    LOGFONTA m_Font;
    bool m_bShrinkToFit = true;
    bool m_bWrapText = false;
    bool m_bVarText = false;
    bool m_bWidthCheck = false;
    bool m_bThousandMark = false;
    bool m_bHideFormula = true;
    bool m_bProtected = false;
    bool m_bShowZero = false;
    Border m_Borders[BorderCount];
};

} // namespace ZelkorTable
