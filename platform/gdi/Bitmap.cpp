/*
 * Keeps a picture as one block of RGB bytes owned together with its release function. The
 * constructors check their input before they set anything, so a refused one leaves the zero size
 * and null rows of the member defaults. Pixel access checks the bounds first, which on an empty
 * bitmap rejects every position.
 */
#include "platform/gdi/Bitmap.h"

#include <cstring>
#include <utility>

unsigned char* CBitmap::Allocate(int width, int height)
{
    // Widening before the product matters: 40000 by 40000 pixels need 4.8 billion bytes, more than
    // a 32-bit int holds. The bytes start uninitialised, so each caller fills them.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    m_rows = RgbRows(new unsigned char[bytes], [](unsigned char* p) { delete[] p; });
    m_nWidth = width;
    m_nHeight = height;
    return m_rows.get();
}

CBitmap::CBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    unsigned char* rgb = Allocate(width, height);
    std::memset(rgb, 255, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
}

CBitmap::CBitmap(int width, int height, const std::vector<COLORREF>& pixels)
{
    if (width <= 0 || height <= 0
        || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    unsigned char* rgb = Allocate(width, height);
    for (const COLORREF c : pixels) {
        *rgb++ = GetRValue(c);
        *rgb++ = GetGValue(c);
        *rgb++ = GetBValue(c);
    }
}

CBitmap::CBitmap(int width, int height, RgbRows rows)
{
    if (width <= 0 || height <= 0 || !rows)
        return;
    m_rows = std::move(rows);
    m_nWidth = width;
    m_nHeight = height;
}

COLORREF CBitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return RGB(0, 0, 0);
    const unsigned char* rgb = GetRow(y) + static_cast<std::size_t>(x) * 3;
    return RGB(rgb[0], rgb[1], rgb[2]);
}

void CBitmap::SetPixel(int x, int y, COLORREF color)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    // In a bitmap 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 3 = 18.
    unsigned char* rgb = m_rows.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) + x) * 3;
    rgb[0] = GetRValue(color);
    rgb[1] = GetGValue(color);
    rgb[2] = GetBValue(color);
}
