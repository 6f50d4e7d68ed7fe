#include "platform/gdi/Bitmap.h"

#include <gtest/gtest.h>

#include "platform/gdi/Dc.h"

namespace {

// A 2 x 1 picture, black then white, stretched onto 40 x 10 pixels: each
// source pixel becomes a sharp block (no grey seam from smoothing), and a
// rectangle given from right to left draws the same.
TEST(GdiBitmap, StretchesSharpOntoNormalisedRectangle)
{
    CBitmap bars(2, 1);
    bars.SetPixel(0, 0, RGB(0, 0, 0));
    for (const CRect& target : {CRect(10, 10, 50, 20), CRect(50, 20, 10, 10)}) {
        CImageDC dc(60, 30);
        ASSERT_TRUE(dc.StretchBitmap(target, bars));
        EXPECT_EQ(dc.GetPixel(10, 15), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(29, 15), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(30, 15), RGB(255, 255, 255));
        EXPECT_EQ(dc.GetPixel(5, 15), RGB(255, 255, 255));  // outside stays white
    }
}

// Each channel lands in its own place on the device.
TEST(GdiBitmap, DrawsEveryChannelWhereItBelongs)
{
    const CBitmap tones(2, 1, {RGB(200, 100, 50), RGB(10, 20, 30)});
    CImageDC dc(20, 10);
    ASSERT_TRUE(dc.StretchBitmap(CRect(0, 0, 20, 10), tones));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(200, 100, 50));
    EXPECT_EQ(dc.GetPixel(15, 5), RGB(10, 20, 30));
}

TEST(GdiBitmap, EmptyPicturesAndPixelsOutsideDrawNothing)
{
    CBitmap none(0, 5);
    EXPECT_TRUE(none.IsEmpty());
    none.SetPixel(0, 0, RGB(1, 2, 3));  // ignored, no write outside
    EXPECT_TRUE(CBitmap(2, 2, std::vector<COLORREF>(3)).IsEmpty());  // too few pixels for the size
    const CBitmap given(2, 1, {RGB(1, 2, 3), RGB(4, 5, 6)});
    EXPECT_EQ(given.GetPixel(1, 0), RGB(4, 5, 6));
    // Rows handed over are the pixels as they stand: red, green, blue.
    const CBitmap taken(2, 1, CBitmap::RgbRows(new unsigned char[6]{1, 2, 3, 4, 5, 6},
                                               [](unsigned char* p) { delete[] p; }));
    EXPECT_EQ(taken.GetPixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(taken.GetPixel(1, 0), RGB(4, 5, 6));
    EXPECT_TRUE(CBitmap(2, 1, CBitmap::RgbRows(nullptr, [](unsigned char*) {})).IsEmpty());
    CBitmap one(1, 1);
    EXPECT_EQ(one.GetPixel(3, 0), RGB(0, 0, 0));
    CImageDC dc(10, 10);
    EXPECT_FALSE(dc.StretchBitmap(CRect(0, 0, 5, 5), none));
    EXPECT_FALSE(dc.StretchBitmap(CRect(3, 3, 3, 8), one));
}

} // namespace
