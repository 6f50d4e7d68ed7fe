#include <gtest/gtest.h>

#include <cstdint>

#include "common/scintilla/tests/ScintillaTestSupport.h"
#include "platform/testsupport/TestSupport.h"

using namespace ScintillaTest;
using namespace ScintillaCore;

TEST(ScintillaSetup, InitSizesTheThreeMarginsAndTheHouseStyles)
{
    HostedEditor editor;
    EXPECT_EQ(editor.Send(Sci::SCI_GETMARGINWIDTHN, 0), editor.window.GetLinenumberWidth() + 4);
    EXPECT_GT(editor.Send(Sci::SCI_GETMARGINWIDTHN, 0), 4);
    EXPECT_EQ(editor.Send(Sci::SCI_GETMARGINWIDTHN, 1), 16);
    EXPECT_EQ(editor.Send(Sci::SCI_GETMARGINWIDTHN, 2), 16);
    EXPECT_EQ(static_cast<std::uint32_t>(editor.Send(Sci::SCI_GETMARGINMASKN, 2)), 0xFE000000u);
    EXPECT_EQ(editor.Send(Sci::SCI_MARKERSYMBOLDEFINED, 0), Sci::SC_MARK_CIRCLE);
    EXPECT_EQ(editor.Send(Sci::SCI_MARKERSYMBOLDEFINED, Sci::SC_MARKNUM_FOLDEROPEN), Sci::SC_MARK_MINUS);
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETFORE, 5), static_cast<long>(RGB(0, 0, 255)));
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETFORE, 2), static_cast<long>(RGB(0, 64, 0)));
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETBACK, Sci::STYLE_BRACELIGHT), static_cast<long>(RGB(0, 255, 0)));
    EXPECT_EQ(editor.Send(Sci::SCI_GETTABWIDTH), 3);
    EXPECT_EQ(editor.Send(Sci::SCI_GETEOLMODE), Sci::SC_EOL_CRLF);
    EXPECT_EQ(editor.window.GetDisplayLinenumbers(), 1);
    EXPECT_EQ(editor.window.GetControl()->objectName().toStdString(), "1034");
}

TEST(ScintillaSetup, LineNumbersAreSetOnlyWhenTheStateChanges)
{
    HostedEditor editor;
    // A width of our own survives a second "on": no message was sent.
    editor.Send(Sci::SCI_SETMARGINWIDTHN, 0, 77);
    editor.window.SetDisplayLinenumbers(1);
    EXPECT_EQ(editor.Send(Sci::SCI_GETMARGINWIDTHN, 0), 77);
    editor.window.SetDisplayLinenumbers(0);
    EXPECT_EQ(editor.Send(Sci::SCI_GETMARGINWIDTHN, 0), 0);
    editor.window.SetDisplayFolding(0);
    EXPECT_EQ(editor.Send(Sci::SCI_GETMARGINWIDTHN, 2), 0);
    EXPECT_EQ(editor.window.GetDisplayFolding(), 0);
}

TEST(ScintillaSetup, LineNumberDigitsFollowTheLineCount)
{
    HostedEditor editor;
    editor.window.SetText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    EXPECT_EQ(editor.window.GetLinenumberChars(), 2);
    editor.window.SetText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    EXPECT_EQ(editor.window.GetLinenumberChars(), 3);
}

TEST(ScintillaSetup, PrintMarginsTakeExactlyFourItems)
{
    struct Case {
        const char* value;
        CRect margins;
    };
    const Case cases[] = {
        {"10, 20 ,30,40", CRect(10, 20, 30, 40)},
        {"1,2,3", CRect(15, 15, 15, 15)},
        {"1,2,3,4,5", CRect(15, 15, 15, 15)},
        {"", CRect(15, 15, 15, 15)},
        {"a,b,c,d", CRect(0, 0, 0, 0)},  // atoi of each
        {"99999999999,1,1,1", CRect(0x7FFFFFFF, 1, 1, 1)},
        {"12mm,5,6,7", CRect(12, 5, 6, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        HostedEditor editor({}, false);
        editor.window.GetProperties().SetString("print.margins", c.value);
        editor.window.Init();
        EXPECT_EQ(editor.window.GetPrintMargins(), c.margins);
    }
}

TEST(ScintillaSetup, SetStyleSetsOnlyWhatItIsGiven)
{
    HostedEditor editor;
    editor.window.SetForeground(3, RGB(1, 2, 3));
    editor.window.SetStyle(3, 0x1000000, 0x00FFFF, "", 0, 0);
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETFORE, 3), static_cast<long>(RGB(1, 2, 3)));
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETBACK, 3), 0x00FFFF);
    editor.window.SetStyle(3, RGB(9, 9, 9), RGB(8, 8, 8), "Courier", 3, 14);
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETBOLD, 3), 1);
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETITALIC, 3), 1);
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETSIZE, 3), 14);
    // Never switched off here.
    editor.window.SetStyle(3, RGB(9, 9, 9), RGB(8, 8, 8), "Courier", -1, 0);
    EXPECT_EQ(editor.Send(Sci::SCI_STYLEGETBOLD, 3), 1);
}

TEST(ScintillaSetup, TextPositionsAndColumnsInGbkBytes)
{
    HostedEditor editor;
    editor.window.SetText("甲a\r\nxy");
    EXPECT_EQ(editor.window.GetCurrentPosition(), 0);
    editor.window.GotoPosition(4);  // after "甲a": 3 + 1 UTF-8 bytes
    EXPECT_EQ(editor.window.GetCurrentLine(), 1);
    EXPECT_EQ(editor.window.GetCurrentColumn(), 4);  // 2 + 1 GBK bytes, plus 1
    editor.window.GotoLine(2);
    EXPECT_EQ(editor.window.GetCurrentLine(), 2);
    EXPECT_EQ(editor.window.GetLineText(0), "甲a\r\n");
    EXPECT_EQ(editor.window.GetLineText(5), "");
    editor.window.SetText(nullptr);  // text kept, caret to 0
    EXPECT_EQ(editor.window.GetText(), "甲a\r\nxy");
    EXPECT_EQ(editor.window.GetCurrentPosition(), 0);
    editor.Send(Sci::SCI_SETSEL, 0, 3);
    EXPECT_EQ(editor.window.GetSelectedText(), "甲");
}
