/*
 * Keeps the settings that the chart kinds share and turns them into a file or a QImage. MakeChart
 * and MakeBitmap call the derived class's PrepareChart, which creates a kit chart, attaches the
 * data and calls Operate for the legend, title, colours and background. They then render that kit
 * chart and destroy it. The settings are read during this run, so they have to be made before it.
 */
#include "charts/model/Chart.h"

#include <QImage>

#include <cstdint>
#include <cstring>

#include "charts/model/ChartText.h"
#include "charts/model/DataSet.h"
#include "charts/model/Legend.h"
#include "charts/model/TextStyle.h"
#include "charts/model/Title.h"
#include "platform/chartkit/ChartKit.h"

namespace ZelkorChart {

namespace {

// The style of a legend or title given none.
CTextStyle ChartDefaultStyle() { return CTextStyle("simsun.ttc", 10, kTextColor, kTransparent); }

std::uint32_t ChartLe32(const char* p)
{
    // Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
    // matters. The top byte is widened to unsigned before its shift, which keeps it out of an
    // int's sign bit.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The image of a BMP file image: the info header 14 bytes in, the pixel
// bits at the offset in the field at byte 10. Null for a block we did not
// make (24 or 32 bits, uncompressed).
std::unique_ptr<QImage> ChartImageOfBmp(const char* block, int len)
{
    // 54 is the 14-byte file header plus the 40-byte info header, so the fixed offsets read below,
    // up to byte 33, lie inside the block.
    if (!block || len < 54 || block[0] != 'B' || block[1] != 'M')
        return nullptr;
    const std::uint32_t bits = ChartLe32(block + 10);
    const auto width = static_cast<std::int32_t>(ChartLe32(block + 18));
    const auto height = static_cast<std::int32_t>(ChartLe32(block + 22));
    const unsigned depth = static_cast<unsigned char>(block[28]) | static_cast<unsigned char>(block[29]) << 8;
    const std::uint32_t compression = ChartLe32(block + 30);
    if (width <= 0 || height == 0 || height == INT32_MIN || compression != 0 || (depth != 24 && depth != 32))
        return nullptr;
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) /
    // 4 * 4 gives 16.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * (depth / 8) + 3) / 4 * 4;
    // The offset is compared with len first, so the space left for the rows, len - bits, is not
    // negative in the second test.
    if (bits > static_cast<std::uint32_t>(len) || stride * rows > len - static_cast<std::int64_t>(bits))
        return nullptr;
    auto image = std::make_unique<QImage>(width, static_cast<int>(rows), QImage::Format_ARGB32);
    if (image->isNull())
        return nullptr;
    for (std::int64_t y = 0; y < rows; ++y) {
        // Rows run bottom up unless the height is negative.
        const std::int64_t from = height > 0 ? rows - 1 - y : y;
        const auto* src = reinterpret_cast<const unsigned char*>(block + bits + from * stride);
        auto* dst = reinterpret_cast<QRgb*>(image->scanLine(static_cast<int>(y)));
        for (std::int32_t x = 0; x < width; ++x) {
            const unsigned char* px = src + x * (depth / 8);
            // The bytes stand in the order blue, green, red. A fourth byte in 32-bit pixels is
            // passed over, and qRgb makes the result opaque.
            dst[x] = qRgb(px[2], px[1], px[0]);
        }
    }
    return image;
}

}  // namespace

CChart::CChart() = default;

CChart::CChart(int width, int height) : m_width(width), m_height(height), m_dataLabelFormat() {}

CChart::~CChart() = default;

void CChart::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CChart::SetChartSize(int x, int y, int width, int height)
{
    m_rect = CRect(x, y, x + width, y + height);
    m_rectSet = true;
}

CRect CChart::GetChartSize() { return m_rectSet ? m_rect : CRect(0, 0, m_width, m_height); }

void CChart::SetBG(Color bgColor, Color bgEdgeColor, int raisedEffect)
{
    m_bgColor = bgColor;
    m_bgEdgeColor = bgEdgeColor;
    m_raisedEffect = raisedEffect;
}

int CChart::DataCount() { return m_data ? m_data->GetCount() : 0; }

CDefaultDataSet* CChart::DataAt(int index)
{
    // Null stands for a missing collection and also for a set of another class, so callers have to
    // check before they use the result.
    return m_data ? dynamic_cast<CDefaultDataSet*>(m_data->GetDataSet(index)) : nullptr;
}

std::vector<std::string> CChart::DataLabels() { return m_data ? m_data->GetLabels() : std::vector<std::string>(); }

void CChart::Operate(ChartKit::Chart* c)
{
    const CRect plot = GetChartSize();
    CBaseChart_setDefaultFonts(c, "simsun.ttc", nullptr, nullptr, nullptr);
    if (m_legend) {
        const CRect rect = m_legend->GetRect();
        // Lives as long as style, which may point to it; moving it into a narrower scope would
        // leave that pointer dangling.
        CTextStyle fallback = ChartDefaultStyle();
        ITextStyle* style = m_legend->GetTextStyle() ? m_legend->GetTextStyle() : &fallback;
        const std::string font = style->GetFontName();
        // A left edge of -1 asks for automatic placement. The first position is provisional,
        // because the width is known only after the layout. With width 600, plot edge 450 and a
        // legend 120 wide, m is (600 - 450 - 120) / 2 = 15 and the legend is centred at 465. At
        // 100 wide m is 25, so it goes to 485, 15 from the chart's edge; at 140 wide m is 5, so it
        // starts at 460.
        if (rect.left == -1) {
            const int right = plot.right;
            ChartKit::Box* legend = CBaseChart_addLegend(c, right + (m_width - right) / 4, plot.top,
                                                         m_legend->IsVertical(), font.c_str(), style->GetFontHeight());
            CTextBox_setMaxWidth(legend, m_width - right - 10);
            ChartKit::Box* box = CBaseChart_layoutLegend(c);
            const int w = CBox_getWidth(box);
            const int m = (m_width - right - w) / 2;
            if (m < 10)
                CBox_setPos(box, right + 10, plot.top);
            else if (m > 15)
                CBox_setPos(box, m_width - w - 15, plot.top);
            else
                CBox_setPos(box, m_width - m - w, plot.top);
        } else {
            CBaseChart_addLegend(c, rect.left, rect.top, m_legend->IsVertical(), font.c_str(),
                                 style->GetFontHeight());
        }
    }
    if (m_title) {
        CTextStyle fallback = ChartDefaultStyle();
        ITextStyle* style = m_title->GetTextStyle() ? m_title->GetTextStyle() : &fallback;
        const auto text = KitText(m_title->GetTitle());
        const std::string font = style->GetFontName();
        CBaseChart_addTitle2(c, m_title->GetAlignment(), KitPtr(text), font.c_str(), style->GetFontHeight(),
                             static_cast<int>(style->GetFontColor()), static_cast<int>(style->GetBGColor()),
                             static_cast<int>(m_title->GetEgeColor()));
    }
    if (m_dataColor != kDefaultColor) {
        const int one = static_cast<int>(m_dataColor);
        CBaseChart_setColors(c, static_cast<int>(kFirstDataColor), &one, 1);
    }
    // Written from the same first index as the single colour above, so when both are set the set's
    // first entry replaces it.
    if (!m_dataColorSet.empty()) {
        std::vector<int> set(m_dataColorSet.begin(), m_dataColorSet.end());
        CBaseChart_setColors(c, static_cast<int>(kFirstDataColor), set.data(), static_cast<int>(set.size()));
    }
    CBaseChart_setBackground(c, static_cast<int>(m_bgColor), static_cast<int>(m_bgEdgeColor), m_raisedEffect);
    CBaseChart_layoutLegend(c);
}

bool CChart::MakeChart(const char* fileName)
{
    if (!fileName)
        return false;
    ChartKit::Chart* k = PrepareChart();
    const bool written = CBaseChart_makeChart(k, fileName);
    CBaseChart_destroy(k);
    return written;
}

std::unique_ptr<QImage> CChart::MakeBitmap(CDC*)
{
    ChartKit::Chart* k = PrepareChart();
    const ChartKit::MemBlock block = CBaseChart_makeChart2(k, ChartKit::BMP);
    // The pixels are copied into the QImage before the kit chart is destroyed, so the image does
    // not depend on the kit's block.
    std::unique_ptr<QImage> image = ChartImageOfBmp(block.data, block.len);
    CBaseChart_destroy(k);
    return image;
}

}  // namespace ZelkorChart
