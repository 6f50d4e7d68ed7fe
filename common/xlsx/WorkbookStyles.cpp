// The cell formats of a workbook (xl/styles.xml): number formats, fonts,
// fills, borders and the cell formats that combine them by index.

#include <map>

#include "common/xlsx/XlsxParts.h"

namespace Xlsx {

namespace {

// Built-in number formats as a Chinese-locale spreadsheet shows them.
std::string BuiltInFormat(long long id)
{
    // An id the file defines itself never gets here, as ReadStyles looks in its numFmts first. An
    // id without a case below falls back to the general format.
    switch (id) {
    case 0: return "G/通用格式";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 14: return "yyyy-m-d";
    case 49: return "@";
    default: return "G/通用格式";
    }
}

// The initial values are what a font keeps when its element leaves a child out: a font without sz
// stays at size 11, one without color stays black.
struct FontPart {
    std::string name;
    double size = 11;
    bool bold = false, italic = false, underline = false, strike = false;
    COLORREF colour = 0;
};

// The order of colour is shared by two places in ReadStyles, the index chosen for a color element
// and the final pick of borderColor. Change all three together.
struct BorderPart {
    BorderEdge top, left, bottom, right;
    COLORREF colour[4] = {0, 0, 0, 0};  // top, left, bottom, right
};

// A flag element: <b/> and <b val="1"/> are on, val "0" or "false" off.
bool FlagOn(const XmlPart& part)
{
    // Attribute gives an empty string for a missing val, which is why empty counts as on here.
    const std::string value = part.Attribute("val");
    return value.empty() || (value != "0" && value != "false");
}

HAlign ReadHAlign(const std::string& text)
{
    static const std::map<std::string, HAlign> names = {
        {"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}, {"fill", HAlign::Fill},
        {"justify", HAlign::Justify}, {"centerContinuous", HAlign::CenterContinuous},
        {"distributed", HAlign::Distributed}};
    // A missing or unknown name ends as General, so odd input never fails the whole part.
    const auto found = names.find(text);
    return found != names.end() ? found->second : HAlign::General;
}

VAlign ReadVAlign(const std::string& text)
{
    static const std::map<std::string, VAlign> names = {
        {"top", VAlign::Top}, {"center", VAlign::Center}, {"justify", VAlign::Justify},
        {"distributed", VAlign::Distributed}};
    const auto found = names.find(text);
    return found != names.end() ? found->second : VAlign::Bottom;
}

// The four numbers are kept just as read and may be negative or too large. They are checked only
// when the formats are built, once the lists they point into are complete.
struct Xf {
    long long numFmt = 0, font = 0, fill = 0, border = 0;
    HAlign halign = HAlign::General;
    VAlign valign = VAlign::Bottom;
};

}  // namespace

// Works in two passes: the loop gathers fonts, fills, borders and xfs into lists, then each xf is
// resolved through its indexes into a self-contained CellFormat. The order of the sections in the
// file therefore doesn't matter. On false, error is set and formats may be untouched or partly
// filled, so its content is not to be used.
bool ReadStyles(XmlPart& part, std::vector<CellFormat>& formats, std::string& error)
{
    std::map<long long, std::string> numFmts;
    std::vector<FontPart> fonts;
    std::vector<COLORREF> fills;
    std::vector<BorderPart> borders;
    std::vector<Xf> xfs;
    std::string section;     // fonts, fills, borders, cellXfs
    std::string edge;        // inside a border
    bool solid = false;      // the current fill's pattern is not "none"
    // Next also returns false on an error, so leaving the loop doesn't mean the part was read
    // whole; part.Error() is asked afterwards.
    while (part.Next()) {
        if (!part.IsStart()) {
            if (part.IsEnd()) {
                const std::string_view name = part.Name();
                if (name == section)
                    section.clear();
                else if (name == edge)
                    edge.clear();
            }
            continue;
        }
        const std::string_view name = part.Name();
        // An empty element gets no end node, so it must not open a section: nothing would close it
        // and later elements would be taken for its children. An xf in cellStyleXfs or a font in
        // dxfs lies outside these four sections and is passed over, which keeps the indexes of the
        // lists right.
        if (name == "fonts" || name == "fills" || name == "borders" || name == "cellXfs") {
            if (!part.IsEmptyElement())
                section = name;
        } else if (name == "numFmt") {
            long long id = 0;
            // A later numFmt with the same id replaces the earlier one.
            if (ReadInt(part.Attribute("numFmtId"), id))
                numFmts[id] = part.Attribute("formatCode");
        } else if (section == "fonts") {
            // Each font element adds an entry, even an empty one, because xfs refer to fonts by
            // position. Children before the first font are skipped, as back() needs a non-empty
            // list.
            if (name == "font")
                fonts.emplace_back();
            else if (fonts.empty())
                continue;
            else if (name == "name")
                fonts.back().name = part.Attribute("val");
            else if (name == "sz")
                (void)ReadDouble(part.Attribute("val"), fonts.back().size);
            else if (name == "b")
                fonts.back().bold = FlagOn(part);
            else if (name == "i")
                fonts.back().italic = FlagOn(part);
            else if (name == "strike")
                fonts.back().strike = FlagOn(part);
            else if (name == "u") {
                const std::string value = part.Attribute("val");
                fonts.back().underline = value.empty() || value == "single" || value == "singleAccounting" ||
                                         value == "doubleAccounting";
            } else if (name == "color")
                (void)ReadColour(part, fonts.back().colour);
        } else if (section == "fills") {
            if (name == "fill") {
                // All three colour bytes full is white, the colour that stays when the fill has no
                // pattern or its colour can't be read.
                fills.push_back(16777215);
                solid = false;
            } else if (fills.empty()) {
                continue;
            } else if (name == "patternFill") {
                const std::string pattern = part.Attribute("patternType");
                // This must be known before fgColor arrives, and it does as fgColor is a child of
                // patternFill. With pattern "none" the foreground colour is ignored and the fill
                // stays white.
                solid = !pattern.empty() && pattern != "none";
            } else if (name == "fgColor" && solid) {
                (void)ReadColour(part, fills.back());
            }
        } else if (section == "borders") {
            if (name == "border") {
                borders.emplace_back();
            } else if (borders.empty()) {
                continue;
            } else if (name == "top" || name == "left" || name == "bottom" || name == "right" || name == "start" ||
                       name == "end") {
                BorderPart& border = borders.back();
                // The names start and end are taken as left and right.
                BorderEdge* target = name == "top" ? &border.top
                                     : name == "bottom" ? &border.bottom
                                     : (name == "left" || name == "start") ? &border.left
                                                                            : &border.right;
                const std::string style = part.Attribute("style");
                // A missing style means no line. For example "thin" gives shown without heavy,
                // while "double" gives both.
                target->shown = !style.empty() && style != "none";
                target->heavy = style == "thick" || style == "double";
                // The edge is remembered so that a color child finds its owner. For an empty
                // element such as <top/> no end node would clear it, and a later color, say of a
                // diagonal, would land on this edge.
                if (!part.IsEmptyElement())
                    edge = name;
            } else if (name == "color" && !edge.empty()) {
                BorderPart& border = borders.back();
                // The result follows the order of BorderPart::colour: "start" gives 1 like "left",
                // and "end" falls through to 3 like "right".
                const int index = edge == "top" ? 0 : edge == "bottom" ? 2 : (edge == "left" || edge == "start") ? 1 : 3;
                (void)ReadColour(part, border.colour[index]);
            }
        } else if (section == "cellXfs") {
            if (name == "xf") {
                // ReadInt leaves its target alone when the attribute is missing, so an absent
                // index stays 0 and means the first entry.
                Xf xf;
                (void)ReadInt(part.Attribute("numFmtId"), xf.numFmt);
                (void)ReadInt(part.Attribute("fontId"), xf.font);
                (void)ReadInt(part.Attribute("fillId"), xf.fill);
                (void)ReadInt(part.Attribute("borderId"), xf.border);
                xfs.push_back(xf);
            } else if (name == "alignment" && !xfs.empty()) {
                // An alignment is a child of its xf, so it belongs to the last one added.
                xfs.back().halign = ReadHAlign(part.Attribute("horizontal"));
                xfs.back().valign = ReadVAlign(part.Attribute("vertical"));
            }
        }
    }
    if (!part.Error().empty()) {
        error = part.Error();
        return false;
    }
    formats.clear();
    for (const Xf& xf : xfs) {
        CellFormat format;
        // The file's own definition wins over the built-in one, even for an id that BuiltInFormat
        // knows.
        const auto code = numFmts.find(xf.numFmt);
        format.numFormat = code != numFmts.end() ? code->second : BuiltInFormat(xf.numFmt);
        auto inRange = [](long long index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; };
        // An empty list is treated as having one entry, so index 0 passes and the format keeps its
        // own defaults for that aspect, while index 1 fails. With three fonts, 0 to 2 pass. The
        // blocks below rely on this check when they index the lists.
        if (!inRange(xf.font, std::max<std::size_t>(fonts.size(), 1)) ||
            !inRange(xf.fill, std::max<std::size_t>(fills.size(), 1)) ||
            !inRange(xf.border, std::max<std::size_t>(borders.size(), 1))) {
            error = "styles.xml: 样式索引超出范围";
            return false;
        }
        if (!fonts.empty()) {
            const FontPart& font = fonts[static_cast<std::size_t>(xf.font)];
            format.fontName = font.name;
            format.fontSize = font.size;
            format.bold = font.bold;
            format.italic = font.italic;
            format.underline = font.underline;
            format.strike = font.strike;
            format.fontColor = font.colour;
        }
        if (!fills.empty())
            format.fill = fills[static_cast<std::size_t>(xf.fill)];
        if (!borders.empty()) {
            const BorderPart& border = borders[static_cast<std::size_t>(xf.border)];
            format.top = border.top;
            format.left = border.left;
            format.bottom = border.bottom;
            format.right = border.right;
            // A CellFormat has one colour for all its edges: that of the first shown edge in the
            // order top, left, bottom, right. If only bottom and right are shown, colour[2] is
            // used.
            const BorderEdge* edges[] = {&border.top, &border.left, &border.bottom, &border.right};
            for (int i = 0; i < 4; ++i) {
                if (edges[i]->shown) {
                    format.borderColor = border.colour[i];
                    break;
                }
            }
        }
        format.halign = xf.halign;
        format.valign = xf.valign;
        // One format is added per xf, in file order, so a position in formats equals the position
        // in cellXfs.
        formats.push_back(std::move(format));
    }
    // Without any xf there is still one default format, so index 0 can be used after success.
    if (formats.empty())
        formats.emplace_back();
    return true;
}

}  // namespace Xlsx
