#pragma once

// A device-independent picture of RGB pixels, as a barcode encoder or an
// image loader hands it over: width, height and three bytes (red, green,
// blue) per pixel, rows from the top with no padding. Drawn with
// CDC::StretchBitmap.

#include <memory>
#include <vector>

#include "platform/gdi/GdiExport.h"
#include "platform/gdi/GdiTypes.h"

class PLATFORM_GDI_API CBitmap {
public:
    // Rows of RGB bytes and how to release them: a raster another library
    // made is kept as it is, not copied.
    using RgbRows = std::unique_ptr<unsigned char[], void (*)(unsigned char*)>;

    CBitmap() = default;
    // White pixels; a size below 1 gives an empty bitmap.
    CBitmap(int width, int height);
    // Takes the pixels, rows from the top; a count that does not match the
    // size gives an empty bitmap.
    CBitmap(int width, int height, const std::vector<COLORREF>& pixels);
    // Takes width * height * 3 bytes; null or a size below 1 gives an empty
    // bitmap (and the rows are released).
    CBitmap(int width, int height, RgbRows rows);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool IsEmpty() const { return m_nWidth <= 0 || m_nHeight <= 0; }
    // Pixels outside the bitmap read black and are not written.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    // The first byte of row y (which must lie inside a bitmap that is not
    // empty).
    const unsigned char* GetRow(int y) const
    {
        return m_rows.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) * 3;
    }

private:
    unsigned char* Allocate(int width, int height);

    int m_nWidth = 0;
    int m_nHeight = 0;
    RgbRows m_rows{nullptr, [](unsigned char* p) { delete[] p; }};
};
