#pragma once

// A device-independent picture of RGB pixels, as a barcode encoder or an
// image loader hands it over: width, height and one COLORREF per pixel,
// rows from the top. Drawn with CDC::StretchBitmap.

#include <vector>

#include "platform/gdi/GdiExport.h"
#include "platform/gdi/GdiTypes.h"

class PLATFORM_GDI_API CBitmap {
public:
    CBitmap() = default;
    // White pixels; a size below 1 gives an empty bitmap.
    CBitmap(int width, int height);
    // Takes the pixels, rows from the top; a count that does not match the
    // size gives an empty bitmap.
    CBitmap(int width, int height, std::vector<COLORREF> pixels);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool IsEmpty() const { return m_nWidth <= 0 || m_nHeight <= 0; }
    // Pixels outside the bitmap read black and are not written.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    const std::vector<COLORREF>& GetPixels() const { return m_pixels; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<COLORREF> m_pixels;
};
