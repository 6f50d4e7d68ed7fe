/*
 * Paints a chart through PaintChart and turns the image into bytes, either handed back as a BMP or
 * saved to a path. BMP bytes are built by hand in OutBmp, while PNG and JPEG go through Qt's image
 * writer into memory. The whole picture is encoded before AtomicFile gets it, so a failed paint or
 * encoding never reaches the disk.
 */
#include "platform/chartkit/Output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <cstdint>

#include "platform/chartkit/Paint.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"

namespace ChartKit {

namespace {

// JPEG and BMP carry no transparency: the picture is laid on white.
QImage OutOpaque(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat;
}

void OutLe(std::string& b, std::uint32_t v, int bytes)
{
    // Lowest byte first whatever the machine's own order: 3780, or 0x0EC4, is written as C4 0E 00
    // 00.
    for (int i = 0; i < bytes; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string OutBmp(const QImage& image)
{
    const QImage flat = OutOpaque(image);
    const auto w = static_cast<std::uint32_t>(flat.width());
    const auto h = static_cast<std::uint32_t>(flat.height());
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets a stride
    // of 16.
    const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
    const std::uint32_t offset = 14 + 40;
    std::string b;
    b.reserve(offset + stride * h);
    b += "BM";
    OutLe(b, offset + stride * h, 4);
    OutLe(b, 0, 4);
    OutLe(b, offset, 4);
    OutLe(b, 40, 4);  // BITMAPINFOHEADER
    OutLe(b, w, 4);
    OutLe(b, h, 4);  // positive: the rows run bottom up
    OutLe(b, 1, 2);
    OutLe(b, 24, 2);
    OutLe(b, 0, 4);  // BI_RGB
    OutLe(b, stride * h, 4);
    OutLe(b, 3780, 4);  // 96 dots per inch
    OutLe(b, 3780, 4);
    OutLe(b, 0, 4);
    OutLe(b, 0, 4);
    // The test comes before the decrement, so y runs from h - 1 down to 0 without an unsigned
    // wrap.
    for (std::uint32_t y = h; y-- > 0;) {
        const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < w; ++x) {
            b += static_cast<char>(qBlue(line[x]));
            b += static_cast<char>(qGreen(line[x]));
            b += static_cast<char>(qRed(line[x]));
        }
        b.append(stride - w * 3, '\0');
    }
    return b;
}

std::string OutExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "out.d/chart" has no extension,
    // "out.d/chart.png" has PNG.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Text::AsciiUpper(path.substr(dot + 1));
}

}  // namespace

bool MakeBmpBlock(const Chart& c, std::string& bmp)
{
    const QImage image = PaintChart(c);
    if (image.isNull())
        return false;
    bmp = OutBmp(image);
    return true;
}

bool WritePicture(const Chart& c, const std::string& path)
{
    const std::string ext = OutExtension(path);
    // Tested before painting, so a format we can't write costs no drawing.
    if (ext != "PNG" && ext != "JPG" && ext != "JPEG" && ext != "BMP")
        return false;
    const QImage image = PaintChart(c);
    if (image.isNull())
        return false;
    std::string bytes;
    if (ext == "BMP") {
        bytes = OutBmp(image);
    } else {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, ext == "PNG" ? "png" : "jpg");
        if (ext != "PNG")
            writer.setQuality(90);
        // PNG keeps the ARGB image as painted; JPEG gets the flattened one.
        if (!writer.write(ext == "PNG" ? image : OutOpaque(image)))
            return false;
        bytes.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    }
    return AtomicFile::SaveBytes(path, bytes);
}

}  // namespace ChartKit
