#pragma once

// Pens, brushes and fonts: plain values that describe a drawing tool.
// Selecting one into a CDC copies it, so a tool may go out of scope while it
// is selected; SelectObject hands back the tool selected before.

#include "platform/gdi/GdiTypes.h"
#include "platform/types/LogFont.h"

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color)
    {
        m_log.lopnStyle = static_cast<unsigned>(style);
        m_log.lopnWidth = CPoint(width, 0);
        m_log.lopnColor = color;
        return true;
    }
    bool CreatePenIndirect(const LOGPEN& log) { m_log = log; return true; }
    const LOGPEN& GetLogPen() const { return m_log; }
    bool IsNull() const { return m_log.lopnStyle == static_cast<unsigned>(PS_NULL); }
    bool operator==(const CPen&) const = default;

private:
    LOGPEN m_log;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color)
    {
        m_log.lbStyle = BS_SOLID;
        m_log.lbColor = color;
        m_log.lbHatch = 0;
        return true;
    }
    // Lines of the hatch style in the colour; in FillRect and PatBlt the
    // gaps take the context's background colour.
    bool CreateHatchBrush(int hatch, COLORREF color)
    {
        m_log.lbStyle = BS_HATCHED;
        m_log.lbColor = color;
        m_log.lbHatch = static_cast<unsigned long>(hatch);
        return true;
    }
    bool CreateBrushIndirect(const LOGBRUSH& log) { m_log = log; return true; }
    const LOGBRUSH& GetLogBrush() const { return m_log; }
    bool IsNull() const { return m_log.lbStyle == BS_NULL; }
    bool operator==(const CBrush&) const = default;

private:
    LOGBRUSH m_log;
};

// lfHeight is in logical units (negative: the character height, positive:
// the cell height, as the original); lfWidth 0 keeps the face's own width,
// another value narrows or widens the characters to that average width.
class CFont {
public:
    CFont() = default;
    explicit CFont(const LogFont& log) { CreateFontIndirect(log); }
    bool CreateFontIndirect(const LogFont& log) { m_log = log; return true; }
    const LogFont& GetLogFont() const { return m_log; }
    bool operator==(const CFont&) const = default;

private:
    LogFont m_log;
};
