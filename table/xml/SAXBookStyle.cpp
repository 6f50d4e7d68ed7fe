/*
 * Builds cell styles from a book's style elements. Style starts with a fresh property set filled
 * from its own attributes, its Alignment and Border children write further keys into the same set,
 * and a Font child delivers a LOGFONTA through IFontTarget. Only the end of Style passes the
 * collected set to the root's StyleManager, so the children have to be read before it. Font also
 * serves other parents that implement IFontTarget.
 */
#include "table/xml/SAXBookStyle.h"

#include "platform/text/Text.h"
#include "table/CellPropertyKeys.h"
#include "table/CharSetMap.h"
#include "table/StyleManager.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXZelkorBook.h"

namespace nsSAXZelkorBook {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

IFontTarget::~IFontTarget() = default;

namespace {

const char* BookStyleBool(bool on) { return on ? "true" : "false"; }

std::string BookStyleDecimal(long long value) { return std::to_string(value); }

}  // namespace

int Style::onStartElement(IProperties& a)
{
    // Whatever an earlier style left is cleared first; its borders, alignment or font would
    // otherwise pass into this one.
    m_properties.RemoveAll();
    m_bHasFont = false;
    m_font = LOGFONTA();
    m_nID = BookValues::StyleID(BookValues::Text(a, "ID"));
    // Colors are kept as decimal text of their low 24 bits, so the number is never negative: 0xFF
    // is stored as "255".
    m_properties[Keys::PROP_bgcolor] =
        BookStyleDecimal(BookValues::StyleColor(BookValues::Text(a, "BackColor"), 0) & 0xFFFFFF);
    m_properties[Keys::PROP_fgcolor] =
        BookStyleDecimal(BookValues::StyleColor(BookValues::Text(a, "ForeColor"), 0) & 0xFFFFFF);
    const int type = BookValues::Int(a, "DataType", 0);
    // Every number other than 0 and 1, negative ones included, makes a date.
    m_properties[Keys::PROP_dataType] = type == 0 ? "text" : type == 1 ? "numeric" : "date";
    m_properties[Keys::PROP_floatCount] = BookStyleDecimal(BookValues::Int(a, "DecimalDigits", 0));
    m_properties[Keys::PROP_inputControl] = BookStyleDecimal(BookValues::Int(a, "InputType", 0));
    m_properties[Keys::PROP_length] = BookStyleDecimal(BookValues::Int(a, "TextWidth", 0));
    m_properties[Keys::PROP_checkLength] = BookStyleBool(BookValues::Flag(a, "IsCheckWidth", false));
    m_properties[Keys::PROP_hideFormula] = BookStyleBool(BookValues::Flag(a, "IsHideFormula", false));
    m_properties[Keys::PROP_thousandMark] = BookStyleBool(BookValues::Flag(a, "IsThousandMark", false));
    m_properties[Keys::PROP_showZero] = BookStyleBool(BookValues::Flag(a, "ShowZero", false));
    return 1;
}

void Style::SetFont(const LOGFONTA& font)
{
    m_font = font;
    m_bHasFont = true;
}

int Style::onEndElement()
{
    // Without a root the collected style is dropped. A null font tells NewStyle that no Font child
    // was read.
    if (auto* root = dynamic_cast<ZelkorBook*>(getParentHandler("ZelkorBook")))
        root->GetStyleManager()->NewStyle(m_properties, m_bHasFont ? &m_font : nullptr, m_nID);
    return 1;
}

int Alignment::onStartElement(IProperties& a)
{
    auto* style = dynamic_cast<Style*>(getParentHandler());
    if (!style)
        return 0;
    Properties& p = style->getProperties();
    const int hori = BookValues::Int(a, "HoriAlign", 0);
    const int vert = BookValues::Int(a, "VertAlign", 0);
    // Missing attributes read as 0, so they give left and top. Horizontally all but 0 and 1 mean
    // right; vertically all but 0 and 4 mean bottom, so a VertAlign of 1 is bottom.
    p[Keys::PROP_halign] = hori == 0 ? "left" : hori == 1 ? "center" : "right";
    p[Keys::PROP_valign] = vert == 0 ? "top" : vert == 4 ? "center" : "bottom";
    p[Keys::PROP_wordWrap] = BookStyleBool(BookValues::Flag(a, "WrapText", false));
    p[Keys::PROP_fillCell] = BookStyleBool(BookValues::Flag(a, "ShrinkToFit", false));
    return 1;
}

int Border::onStartElement(IProperties& a)
{
    auto* style = dynamic_cast<Style*>(getParentHandler("Style"));
    if (!style)
        return 0;
    struct BorderKeys {
        const char* width;
        const char* color;
        const char* display;
    };
    // Indexed by the Position attribute, so the order left, right, top, bottom is fixed by the
    // book format: Position 2 writes the three top border keys.
    static constexpr BorderKeys kKeys[] = {
        {Keys::PROP_leftBorderWidth, Keys::PROP_leftBorderColor, Keys::PROP_leftBorder},
        {Keys::PROP_rightBorderWidth, Keys::PROP_rightBorderColor, Keys::PROP_rightBorder},
        {Keys::PROP_topBorderWidth, Keys::PROP_topBorderColor, Keys::PROP_topBorder},
        {Keys::PROP_bottomBorderWidth, Keys::PROP_bottomBorderColor, Keys::PROP_bottomBorder},
    };
    const int position = BookValues::Int(a, "Position", 0);
    // A position outside the table leaves the style as it is, and the element still counts as
    // handled.
    if (position < 0 || position > 3)
        return 1;
    Properties& p = style->getProperties();
    const BorderKeys& k = kKeys[position];
    // Width and display are stored as the text found, without a check here; only the color is
    // converted to a number.
    p[k.width] = BookValues::Text(a, "LineWidth", "1");
    p[k.color] = BookStyleDecimal(BookValues::BorderColor(BookValues::Text(a, "LineColor", "0")));
    p[k.display] = BookValues::Text(a, "Display", "true");
    return 1;
}

int Font::onStartElement(IProperties& a)
{
    // The target may be a Style or a drawing element; a parent that takes no font makes the
    // handler return 0.
    auto* target = dynamic_cast<IFontTarget*>(getParentHandler());
    if (!target)
        return 0;
    LOGFONTA font;
    // The face name field holds 31 bytes of GBK.
    font.lfFaceName = Text::GbkTruncate(BookValues::Text(a, "FontName"), 31);
    font.lfHeight = BookValues::Int(a, "Size", 11);
    font.lfWeight = BookValues::Flag(a, "Bold", false) ? FW_BOLD : FW_NORMAL;
    // These three are read as numbers, unlike Bold, and only their low byte is kept: 1 stays 1,
    // while 256 becomes 0.
    font.lfItalic = static_cast<std::uint8_t>(BookValues::Int(a, "Italic", 0));
    font.lfUnderline = static_cast<std::uint8_t>(BookValues::Int(a, "Underline", 0));
    font.lfStrikeOut = static_cast<std::uint8_t>(BookValues::Int(a, "StrikeThrough", 0));
    if (BookValues::Has(a, "CharSet")) {
        // The map is built on the first font that names a character set and then reused.
        static const CharSetMap kCharSets;
        font.lfCharSet = static_cast<std::uint8_t>(kCharSets.Lookup(BookValues::Text(a, "CharSet").c_str()));
    } else {
        font.lfCharSet = GB2312_CHARSET;
    }
    target->SetFont(font);
    return 1;
}

}  // namespace nsSAXZelkorBook
