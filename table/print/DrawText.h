#pragma once

// A text box of a print layout. Its text may hold "{expression}"
// placeholders; the page printer hands it the evaluated text ("dealt text")
// before each page. The box fits itself to the text when drawn.

#include <string>

#include "platform/types/LogFont.h"
#include "table/print/DrawBase.h"

class GRIVANE_API CDrawText : public CDrawBase {
public:
    CDrawText() = default;
    // Box (x, y, x + 400, y + 50). The font's height is in points.
    CDrawText(const CPoint& point, const std::string& text, const LogFont& font);

    CDrawBase* Clone() const override;
    const char* GetTypeID() const override { return _typeID; }
    std::string GetText() const override { return m_strText; }
    void SetDealText(const std::string& text) override { m_strDealText = text; }
    int GetHandleCursor(int) const override { return CursorArrow; }
    void AdjustSizeByScale(const AffineTransform& scale) override;
    void Draw(CDC* dc) override;
    void MoveTo(const CRect& position) override;
    void MoveHandleTo(int, CPoint, bool = false) override {}

    void SetText(const std::string& text) { m_strText = text; }
    const std::string& GetDealText() const { return m_strDealText; }
    void SetLogFont(const LogFont& font) { m_logfont = font; }
    const LogFont& GetLogFont() const { return m_logfont; }

    static const char* const _typeID;
    // What an empty box shows.
    static const char* const kEmptyHint;

protected:
    std::string m_strText;
    std::string m_strDealText;
    LogFont m_logfont;
};
