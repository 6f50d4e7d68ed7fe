#pragma once

// The one-letter cell property keys: the common vocabulary with which every
// subsystem changes the look (StyleManager::NewStyle) and the properties
// (CommandCellsProperty) of cells through an IProperties bag. Values are
// text: "true" (exactly) for on, decimal integers, colours as the decimal
// COLORREF. The cell property command exposes them as its own static members
// by deriving from this struct.

namespace ZelkorTable {

struct CommandCellsPropertyKeys {
    // Style keys.
    static constexpr const char* PROP_dataType = "a";           // "text", "numeric", "date"
    static constexpr const char* PROP_length = "b";             // text length (16 bits kept)
    static constexpr const char* PROP_checkLength = "c";
    static constexpr const char* PROP_floatCount = "d";         // decimals
    static constexpr const char* PROP_thousandMark = "e";
    static constexpr const char* PROP_showZero = "f";
    static constexpr const char* PROP_varText = "g";
    static constexpr const char* PROP_inputControl = "l";       // input type
    static constexpr const char* PROP_halign = "p";             // "left", "center", other: right
    static constexpr const char* PROP_valign = "q";             // "top", "center", other: bottom
    static constexpr const char* PROP_bgcolor = "r";
    static constexpr const char* PROP_fgcolor = "s";
    static constexpr const char* PROP_fillCell = "t";           // shrink to fit
    static constexpr const char* PROP_wordWrap = "u";
    static constexpr const char* PROP_leftBorder = "v";
    static constexpr const char* PROP_leftBorderWidth = "w";
    static constexpr const char* PROP_rightBorder = "x";
    static constexpr const char* PROP_rightBorderWidth = "y";
    static constexpr const char* PROP_topBorder = "z";
    static constexpr const char* PROP_topBorderWidth = "A";
    static constexpr const char* PROP_bottomBorder = "B";
    static constexpr const char* PROP_bottomBorderWidth = "C";
    static constexpr const char* PROP_borderColor = "D";        // all six borders
    static constexpr const char* PROP_leftBorderColor = "E";
    static constexpr const char* PROP_topBorderColor = "F";
    static constexpr const char* PROP_rightBorderColor = "G";
    static constexpr const char* PROP_bottomBorderColor = "H";
    static constexpr const char* PROP_hideFormula = "I";

    // Cell keys (applied to the cell itself, not to its style).
    static constexpr const char* PROP_fieldName = "h";
    static constexpr const char* PROP_description = "i";
    static constexpr const char* PROP_isStore = "j";
    static constexpr const char* PROP_isConvert = "k";
    static constexpr const char* PROP_isSum = "m";              // numeric cells only
    static constexpr const char* PROP_dictionary = "n";
    static constexpr const char* PROP_dictItem = "o";           // display type
};

} // namespace ZelkorTable
