#pragma once

// Writing a kit chart: painting it and encoding the picture.

#include <string>

namespace ChartKit {

struct Chart;

// The chart as a complete 24-bit BMP file image; false when the chart's
// size is not drawable.
bool MakeBmpBlock(const Chart& c, std::string& bmp);

// Writes the picture in the format of the file name's extension through a
// temporary file and a rename; false, and no file, when the extension is
// not one of ours, the size is not drawable or writing fails.
bool WritePicture(const Chart& c, const std::string& path);

}  // namespace ChartKit
