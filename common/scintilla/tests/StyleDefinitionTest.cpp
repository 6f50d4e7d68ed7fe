/*
 * Feeds style texts to ParseStyleDefinition and compares the fields of the result. A table covers
 * font, size, fore, bold, italics and the bits of the items given; a second test takes case,
 * visibility, background and further flags.
 */
#include <gtest/gtest.h>

#include "common/scintilla/StyleDefinition.h"

using namespace ScintillaCore;

TEST(StyleDefinition, ItemsGiveFieldsAndBits)
{
    struct Case {
        const char* text;
        std::string font;
        int size;
        COLORREF fore;
        bool bold;
        bool italics;
        unsigned bits;
    };
    // A COLORREF keeps red in its low byte, so "#FF0000" is expected as 0x0000FF. A "|" in a font
    // name stands for a comma, since the comma itself ends an item.
    const Case cases[] = {
        {"fore:#FF0000,bold", "", 0, 0x0000FF, true, false, STYLE_HAS_FORE | STYLE_HAS_BOLD},
        {"font:Courier|New, size:12, bold, fore:#FF0000", "Courier,New", 12, 0x0000FF, true, false,
         STYLE_HAS_FONT | STYLE_HAS_SIZE | STYLE_HAS_BOLD | STYLE_HAS_FORE},
        {"fore:#F00", "", 0, 0, false, false, STYLE_HAS_FORE},  // too short: black
        {"italics,notitalics", "", 0, 0, false, false, STYLE_HAS_ITALICS},
        {"fore:#GGGGGG", "", 0, 0, false, false, STYLE_HAS_FORE},  // no hex digits count 0
        {"fore:#00ff80", "", 0, RGB(0, 0xFF, 0x80), false, false, STYLE_HAS_FORE},
        {"size:-5", "", -5, 0, false, false, STYLE_HAS_SIZE},
        {"size:99999999999", "", 0x7FFFFFFF, 0, false, false, STYLE_HAS_SIZE},
        {"Bold,bolder,:x,,", "", 0, 0, false, false, 0},  // words compare whole and by case
        {"", "", 0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StyleDefinition style = ParseStyleDefinition(c.text);
        EXPECT_EQ(style.font, c.font);
        EXPECT_EQ(style.size, c.size);
        EXPECT_EQ(style.fore, c.fore);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.italics, c.italics);
        // The bit tells a black that was given from no colour at all: "fore:#F00" and "" both
        // leave fore 0.
        EXPECT_EQ(style.specified, c.bits);
    }
}

TEST(StyleDefinition, CaseVisibleAndBackTakeTheirValues)
{
    const StyleDefinition style = ParseStyleDefinition("case:upper,notvisible,changeable,back:#000000,eolfilled,underlined");
    EXPECT_EQ(style.caseForce, 1);
    EXPECT_FALSE(style.visible);
    EXPECT_TRUE(style.changeable);
    // A back of 0 was really parsed, as the default is white in the last check.
    EXPECT_EQ(style.back, 0u);
    EXPECT_TRUE(style.eolfilled);
    EXPECT_TRUE(style.underlined);
    EXPECT_EQ(ParseStyleDefinition("case:lower").caseForce, 2);
    EXPECT_EQ(ParseStyleDefinition("case:x").caseForce, 0);
    EXPECT_EQ(ParseStyleDefinition("bold").back, RGB(255, 255, 255));
}
