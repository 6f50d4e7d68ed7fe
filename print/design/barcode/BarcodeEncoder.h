#pragma once

// The barcode encoder of the print module, over libzint: a symbology code
// (1 to 18, the order of the barcode dialog's list) and a text give a
// picture of the symbol, or null when the text does not fit the symbology.
// The text is encoded as its GBK bytes, as labels printed before were.
// The picture is libzint's raster at scale 2 with its quiet zones; flags
// 0 hide the readable text, 1 to 4 (plus 8 for "above") show it.

#include <memory>
#include <string>

class CBitmap;

namespace Pelandro {

std::unique_ptr<CBitmap> EncodeBarcode(int type, const std::string& text, int narrow, int wide, int height,
                                       int rotation, int flags, int* out);

} // namespace Pelandro
