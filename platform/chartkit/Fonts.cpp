/*
 * Turns a chart font name into a font that can be drawn here, and measures and draws text with it.
 * A name becomes a face in KitFaceOfFile, then an installed family in KitInstalled, and
 * ResolveFace keeps the answer in a map shared by its callers. KitFont joins that family with the
 * pixel size; TextSize and DrawKitText take the finished font, so a caller gets matching results
 * by passing the same one to both.
 */
#include "platform/chartkit/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>

#include <cmath>
#include <map>
#include <mutex>

#include "platform/chartkit/Paint.h"
#include "platform/gdi/GdiApplication.h"
#include "platform/text/Text.h"

namespace ChartKit {

namespace {

// The face a font file of the original platform stands for.
std::string KitFaceOfFile(const std::string& name)
{
    const std::string upper = Text::AsciiUpper(name);
    if (upper == "SIMSUN.TTC" || upper == "SIMSUN.TTF" || upper == "NSIMSUN.TTF")
        return "宋体";
    if (upper == "SIMHEI.TTF")
        return "黑体";
    if (upper == "MSYH.TTF" || upper == "MSYH.TTC")
        return "微软雅黑";
    return name;
}

std::string KitInstalled(const std::string& face)
{
    static const char* serif[] = {"宋体", "SimSun", "新宋体", "NSimSun"};
    static const char* sans[] = {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"};
    std::vector<QString> candidates;
    for (const char* f : serif)
        if (face == f)
            candidates = {"Noto Serif CJK SC", "WenQuanYi Micro Hei"};
    for (const char* f : sans)
        if (face == f)
            candidates = {"Noto Sans CJK SC", "WenQuanYi Micro Hei"};
    if (candidates.empty())
        candidates = {QString::fromStdString(face)};
    for (const QString& family : candidates)
        if (QFontDatabase::hasFamily(family))
            return family.toStdString();
    return "WenQuanYi Micro Hei";
}

}  // namespace

std::string ResolveFace(const char* font)
{
    static std::mutex guard;
    static std::map<std::string, std::string> resolved;
    const std::string name = font && *font ? font : "simsun.ttc";
    std::lock_guard<std::mutex> lock(guard);
    auto found = resolved.find(name);
    if (found != resolved.end())
        return found->second;
    // Only a name not yet in the map gets here, and the font database below needs the application
    // object.
    ZkGdiEnsureApplication();
    std::string family = KitInstalled(KitFaceOfFile(name));
    // Once 256 names are kept, a new one is looked up on each call, with the same answer.
    if (resolved.size() < 256)
        resolved.emplace(name, family);
    return family;
}

int FontPixelSize(double size)
{
    if (!std::isfinite(size) || size <= 0)
        return 1;
    // Capping before the product keeps the result well inside int: 9 gives 12 and 5000 gives 1333.
    return static_cast<int>(std::lround(std::min(size, 1000.0) * 4 / 3));
}

QFont KitFont(const Chart& c, const TextStyle& style)
{
    const OptText& name = style.font ? style.font : c.defaultFont;
    QFont font(QString::fromStdString(ResolveFace(name ? name->c_str() : nullptr)));
    font.setPixelSize(std::max(1, FontPixelSize(style.size)));
    return font;
}

QSizeF TextSize(const QFont& font, const std::string& text)
{
    if (text.empty())
        return {0, 0};
    const QFontMetricsF m(font);
    // The huge rectangle leaves no edge for the text to wrap at.
    return m.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text)).size();
}

void DrawKitText(QPainter& p, const QFont& font, const QColor& colour, const QRectF& box, int flags,
                 const std::string& text)
{
    if (text.empty() || Invisible(colour))
        return;
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags | Qt::TextDontClip, QString::fromStdString(text));
}

}  // namespace ChartKit
