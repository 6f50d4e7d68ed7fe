/*
 * Checks the basic value types and the message sink against small literal examples. The type tests
 * stand alone: they build values, convert or combine them and compare the outcome. The two sink
 * tests share the process-wide current sink, which a RecordingMessageSink takes over while it
 * lives, so MessageBox must be called inside the recorder's lifetime.
 */
#include "platform/types/Color.h"
#include "platform/types/DateTime.h"
#include "platform/types/Geometry.h"
#include "platform/types/Variant.h"
#include "platform/types/VarRound.h"
#include "platform/ui/MessageSink.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Geometry, RectBehavesLikeItsOriginal)
{
    CRect r(1, 2, 5, 8);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 6);
    EXPECT_TRUE(r.PtInRect({1, 2}));
    // The right edge lies outside: x 5 equals r.right, while the left top corner (1, 2) counts as
    // inside.
    EXPECT_FALSE(r.PtInRect({5, 2}));
    CRect i;
    // The overlap takes the larger left and top and the smaller right and bottom: max(1, 4),
    // max(2, 0), min(5, 10), min(8, 3).
    EXPECT_TRUE(i.IntersectRect(r, CRect(4, 0, 10, 3)));
    EXPECT_EQ(i, CRect(4, 2, 5, 3));
    // Without an overlap the target is cleared, so the earlier result does not linger in i.
    EXPECT_FALSE(i.IntersectRect(r, CRect(6, 0, 7, 1)));
    EXPECT_TRUE(i.IsRectNull());
    CRect n(5, 8, 1, 2);
    n.NormalizeRect();
    EXPECT_EQ(n, r);
}

TEST(Color, RedIsTheLowByte)
{
    EXPECT_EQ(RGB(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3u);
}

TEST(DateTime, CountsDaysFromTheOleEpoch)
{
    EXPECT_EQ(COleDateTime::DaysFromCivil(1899, 12, 30), 0);
    EXPECT_EQ(COleDateTime::DaysFromCivil(1900, 1, 1), 2);
    COleDateTime d(2005, 5, 13, 12, 30, 15);
    EXPECT_EQ(d.GetYear(), 2005);
    EXPECT_EQ(d.GetMonth(), 5);
    EXPECT_EQ(d.GetDay(), 13);
    EXPECT_EQ(d.GetHour(), 12);
    EXPECT_EQ(d.GetMinute(), 30);
    EXPECT_EQ(d.GetSecond(), 15);
    // Days count from Sunday as 1, which makes Friday 6.
    EXPECT_EQ(d.GetDayOfWeek(), 6);  // a Friday
    EXPECT_EQ(d.Format("%Y%m%d"), "20050513");
    EXPECT_EQ(COleDateTime(2005, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime::DaysInMonth(2000, 2), 29);
    // 1900 divides by 100 but not by 400, so it has no leap day; 2000 does.
    EXPECT_EQ(COleDateTime::DaysInMonth(1900, 2), 28);
}

TEST(Variant, ConvertsBetweenTypes)
{
    EXPECT_EQ(Variant("12.5").ToDouble(), 12.5);
    EXPECT_EQ(Variant(3).ToString(), "3");
    EXPECT_TRUE(Variant("TRUE").ToBool());
    EXPECT_FALSE(Variant().ToBool());
    EXPECT_TRUE(Variant::MakeNull().IsNull());
    EXPECT_EQ(Variant::MakeDate(2.5).GetType(), Variant::Type::Date);
}

TEST(VarR8Round, RoundsHalfToEvenAtTheDecimals)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // 0.125 and 0.375 are exact in binary and so are true ties: 12.5 goes to 12, 37.5 to 38. 1.005
    // is stored slightly below its decimal form and goes down. Scaling 1e300 by ten decimals would
    // overflow a double, yet the value must come back unchanged.
    const Case cases[] = {
        {2.5, 0, 2},     {3.5, 0, 4},      {-2.5, 0, -2},     {-3.5, 0, -4},
        {2.4999, 0, 2},  {2.5001, 0, 3},   {0.125, 2, 0.12},  {0.375, 2, 0.38},
        {1.005, 2, 1.0}, {-0.6, 0, -1},    {1234.5678, 3, 1234.568},
        {0, 4, 0},       {1e300, 10, 1e300},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a result left unwritten shows.
        double result = -99;
        ASSERT_TRUE(VarR8Round(c.value, c.decimals, &result)) << c.value;
        EXPECT_DOUBLE_EQ(c.expected, result) << c.value << " to " << c.decimals;
    }
    double result = 7;
    EXPECT_FALSE(VarR8Round(1.5, -1, &result));
    // A refused call leaves the caller's variable as it was.
    EXPECT_EQ(7, result);
    ASSERT_TRUE(VarR8Round(std::nan(""), 2, &result));
    EXPECT_TRUE(std::isnan(result));
    ASSERT_TRUE(VarR8Round(-HUGE_VAL, 2, &result));
    EXPECT_EQ(-HUGE_VAL, result);
}

TEST(MessageSink, RecorderAnswersAsScriptedThenByDefault)
{
    RecordingMessageSink sink;
    sink.Answer(IDNO);
    EXPECT_EQ(MessageBox("删除吗?", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The one scripted answer is used up; the default button, here the second of Yes and No, now
    // decides.
    EXPECT_EQ(MessageBox("再删除吗?", "提示", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox("完成"), IDOK);
    ASSERT_EQ(sink.Messages().size(), 3u);
    EXPECT_EQ(sink.Messages()[0].caption, "提示");
    EXPECT_EQ(sink.Texts()[2], "完成");
}

TEST(MessageSink, RecorderRestoresThePreviousSink)
{
    MessageSink* before = GetMessageSink();
    {
        RecordingMessageSink sink;
        EXPECT_EQ(GetMessageSink(), &sink);
    }
    EXPECT_EQ(GetMessageSink(), before);
}
