/*
 * Exercises the order a clipboard's user keeps: Open, Empty, SetData, Close. The built-in memory
 * clipboard shows when data appear and vanish, a fake takes its place for a scope to refuse calls,
 * and format names are registered for numbers.
 */
#include "platform/ui/Clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/FakeClipboard.h"

TEST(Clipboard, DataBecomeVisibleAtCloseAndOnlyAfterEmpty)
{
    MemoryClipboard clipboard;
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.Open());
    EXPECT_FALSE(clipboard.SetData("text/plain", "x"));  // not emptied
    ASSERT_TRUE(clipboard.Empty());
    // The explicit length keeps the zero byte, which must survive the round trip.
    EXPECT_TRUE(clipboard.SetData("text/plain", std::string("a\0b", 3)));
    EXPECT_FALSE(clipboard.HasData("text/plain"));
    clipboard.Close();
    std::string bytes;
    EXPECT_TRUE(clipboard.GetData("text/plain", bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    // A format that is not there also clears the bytes left from the previous read.
    EXPECT_FALSE(clipboard.GetData("text/rtf", bytes));
    EXPECT_TRUE(bytes.empty());

    // Opened and closed without Empty: the data stay.
    ASSERT_TRUE(clipboard.Open());
    clipboard.Close();
    EXPECT_EQ(clipboard.Formats(), std::vector<std::string>{"text/plain"});
    // Emptied and closed: nothing is left.
    ASSERT_TRUE(clipboard.Open());
    ASSERT_TRUE(clipboard.Empty());
    clipboard.Close();
    EXPECT_TRUE(clipboard.Formats().empty());
}

TEST(Clipboard, CurrentClipboardIsReplacedAndPutBack)
{
    Clipboard* builtIn = &GetClipboard();
    EXPECT_NE(dynamic_cast<MemoryClipboard*>(builtIn), nullptr);
    {
        // Constructing the fake makes it the current clipboard; leaving this block restores the
        // earlier one.
        ZkTest::FakeClipboard fake;
        EXPECT_EQ(&GetClipboard(), &fake);
        fake.m_bRefuseOpen = true;
        EXPECT_FALSE(GetClipboard().Open());
        fake.m_bRefuseOpen = false;
        fake.m_bRefuseEmpty = true;
        ASSERT_TRUE(GetClipboard().Open());
        EXPECT_FALSE(GetClipboard().Empty());
        GetClipboard().Close();
        // The refused Open is counted too, but only the successful one is paired with a Close: two
        // opens, one close.
        EXPECT_EQ(fake.m_nOpens, 2);
        EXPECT_EQ(fake.m_nCloses, 1);
    }
    EXPECT_EQ(&GetClipboard(), builtIn);
}

TEST(Clipboard, RegisteredFormatsKeepTheirNumbers)
{
    const unsigned first = RegisterClipboardFormat("ClipboardTest A");
    // Registered formats are numbered from 0xC000 up, as on Windows.
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("ClipboardTest A"), first);
    EXPECT_NE(RegisterClipboardFormat("ClipboardTest B"), first);
    EXPECT_TRUE(IsClipboardFormatRegistered("ClipboardTest B"));
    EXPECT_FALSE(IsClipboardFormatRegistered("ClipboardTest C"));
    // Registering a name puts no data on the clipboard.
    EXPECT_FALSE(GetClipboard().HasData("ClipboardTest A"));
}
