#pragma once

// What the chart dialog's tests share: small tables with heading lines, and
// the demo's balance sheet T01 as the demo maker lays it out (the heading
// row 项目/年初数/期末数 and the item column marked empty).

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "table/StyleManager.h"
#include "table/Table.h"

namespace ChartDialogTest {

// Rows of texts; the listed rows and columns marked empty.
inline std::unique_ptr<CTable> MakeTextTable(const std::vector<std::vector<std::string>>& rows,
                                             const std::vector<int>& emptyRows = {},
                                             const std::vector<int>& emptyCols = {})
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    table->OnNewTable(static_cast<int>(rows.size()), cols, 0, 0);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < cols; ++c)
            table->GetCell(r, c).SetText(rows[r][c].c_str());
    for (int r : emptyRows)
        table->SetEmptyRow(r);
    for (int c : emptyCols)
        table->SetEmptyCol(c);
    return table;
}

inline std::unique_ptr<CTable> MakeBalanceSheet()
{
    return MakeTextTable({{"项目", "年初数", "期末数"},
                          {"货币资金", "200", "240"},
                          {"应收账款", "60", "70"},
                          {"存货", "90", "80"},
                          {"资产合计", "350", "390"}},
                         {0}, {0});
}

// The first pixel of exactly the colour, row by row: its x, or -1.
inline int Find(const QImage& image, unsigned colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == colour)
                return x;
    return -1;
}

// True when a pixel of the rectangle is clearly not white: text or marks.
inline bool HasInk(const QImage& image, int left, int top, int right, int bottom)
{
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x) {
            const QRgb c = image.pixel(x, y);
            if (765 - qRed(c) - qGreen(c) - qBlue(c) > 120)
                return true;
        }
    return false;
}

}  // namespace ChartDialogTest
