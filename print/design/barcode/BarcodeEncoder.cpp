#include "print/design/barcode/BarcodeEncoder.h"

#include <zint.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Bitmap.h"
#include "platform/text/Text.h"

namespace Pelandro {

namespace {
struct ZintSymbology {
    int symbology;
    int digits;  // digits only, of exactly this count (0: no rule)
};

// Codes 1 to 18; code 2 takes 12 or 13 digits and code 7 7 or 8 (checked
// by BarcodeDigitsFit).
constexpr ZintSymbology kZintSymbologies[18] = {
    {BARCODE_CODE39, 0},      {BARCODE_EANX, 0},    {BARCODE_CODE128, 0},  {BARCODE_C25IND, 0},
    {BARCODE_C25INTER, 0},    {BARCODE_UPCA, 0},    {BARCODE_EANX, 0},     {BARCODE_UPCE, 0},
    {BARCODE_C25STANDARD, 0}, {BARCODE_GS1_128, 0}, {BARCODE_CODABAR, 0},  {BARCODE_CODE93, 0},
    {BARCODE_EXCODE39, 0},    {BARCODE_PDF417, 0},  {BARCODE_QRCODE, 0},   {BARCODE_CODE128B, 0},
    {BARCODE_EANX, 2},        {BARCODE_EANX, 5},
};

bool BarcodeAllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// EAN-8: seven digits, and an eighth that must be their check digit.
bool BarcodeEan8(std::string& text)
{
    if (!BarcodeAllDigits(text) || (text.size() != 7 && text.size() != 8))
        return false;
    if (text.size() == 8) {
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += (text[static_cast<std::size_t>(i)] - '0') * (i % 2 == 0 ? 3 : 1);
        if ((10 - sum % 10) % 10 != text[7] - '0')
            return false;
        text.resize(7);  // libzint reads eight digits as an EAN-13
    }
    return true;
}

// What the symbology's length rule lets through, in the form libzint takes.
bool BarcodeDigitsFit(int type, std::string& text)
{
    switch (type) {
    case 2: return BarcodeAllDigits(text) && (text.size() == 12 || text.size() == 13);
    case 7: return BarcodeEan8(text);
    default: {
        const int digits = kZintSymbologies[type - 1].digits;
        return digits == 0 || (BarcodeAllDigits(text) && text.size() == static_cast<std::size_t>(digits));
    }
    }
}

struct ZintSymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
} // namespace

std::unique_ptr<CBitmap> EncodeBarcode(int type, const std::string& text, int /*narrow*/, int /*wide*/, int /*height*/,
                                       int rotation, int flags, int* out)
{
    if (out)
        *out = 0;
    if (type < 1 || type > 18 || text.empty())
        return nullptr;
    // Plain ASCII is its own GBK form.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string data = ascii ? text : Text::Utf8ToGbk(text);
    if (!BarcodeDigitsFit(type, data))
        return nullptr;
    std::unique_ptr<zint_symbol, ZintSymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return nullptr;
    symbol->symbology = kZintSymbologies[type - 1].symbology;
    symbol->scale = 2;
    symbol->show_hrt = (flags & 7) != 0 ? 1 : 0;
    const int angle = rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                                  static_cast<int>(data.size()), angle);
    if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0)
        return nullptr;
    // The picture keeps libzint's raster: it is already rows of RGB bytes
    // from the top, allocated with malloc as ZBarcode_Delete frees it.
    CBitmap::RgbRows rows(symbol->bitmap, [](unsigned char* p) { std::free(p); });
    symbol->bitmap = nullptr;
    return std::make_unique<CBitmap>(symbol->bitmap_width, symbol->bitmap_height, std::move(rows));
}

} // namespace Pelandro
