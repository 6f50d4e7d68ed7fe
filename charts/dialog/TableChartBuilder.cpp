/*
 * Turns a selected block of table cells into a configured chart and hands it on as an image, a
 * file or clipboard data. Each output goes through BuildChart, which makes the chart object,
 * narrows the selection in ClampSelection, TrimSelection and TakeTextHeadings, reads values and
 * names in BuildDataSets and then applies the settings. The order matters: each step relies on the
 * bounds left by the one before, and the table is read only after a successful clamp. The steps
 * rewrite the selection fields, and BuildChart can rewrite the data label format, so the caller
 * sets these again before each build.
 */
#include "charts/dialog/TableChartBuilder.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

#include "charts/dialog/CellNumber.h"
#include "charts/model/Axis.h"
#include "charts/model/ChartFactory.h"
#include "charts/model/PieChart.h"
#include "charts/model/XYChart.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace ZelkorChart {

namespace {

// The order is visible in the picture: the dialog's test looks for the first entry, 0x9999FF, in a
// newly opened bar chart.
const std::vector<Color> kBuilderColors = {0x9999FF, 0x993366, 0xFFFFCC, 0xCCCCFF, 0x660066, 0xFF8080,
                                           0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00};

// The image in the named Qt format, as bytes.
std::string BuilderImageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An image that Qt cannot write in this format gives an empty string, not a partial one.
    if (!image.save(&buffer, format))
        return {};
    return bytes.toStdString();
}

}  // namespace

// Symbol, styles and title are made once and reused by each build. The title starts without text
// or style; BuildChart sets both before the chart gets it.
TableChartBuilder::TableChartBuilder()
    : m_symbol(CDefaultDataSymbol::Diamond, 7, static_cast<int>(0xFFFFFFFFu), static_cast<int>(0xFFFFFFFFu), 1),
      m_colors(kBuilderColors),
      m_titleStyle("simsun.ttc", 14, kTextColor, kTransparent),
      m_aggregateStyle("simsun.ttc", 9, kTextColor, kTransparent),
      m_title("", ITitle::TopCenter, nullptr, kTransparent)
{
}

TableChartBuilder::~TableChartBuilder() = default;

// Needs a table: BuildChart gets here only after ClampSelection has returned true.
std::string TableChartBuilder::CellText(int row, int col) const { return m_pTable->GetCellValue(row, col); }

bool TableChartBuilder::ClampSelection()
{
    if (!m_pTable)
        return false;
    const int rows = m_pTable->GetRowCount();
    const int cols = m_pTable->GetColumnCount();
    if (rows <= 0 || cols <= 0)
        return false;
    // Ordering comes before clamping, which keeps the order. With 5 columns, a selection from 7
    // back to 2 becomes 2..7 and then 2..4; one wholly outside, 8..9, becomes 4..4.
    if (m_nFirstCol > m_nLastCol)
        std::swap(m_nFirstCol, m_nLastCol);
    if (m_nFirstRow > m_nLastRow)
        std::swap(m_nFirstRow, m_nLastRow);
    m_nFirstCol = std::clamp(m_nFirstCol, 0, cols - 1);
    m_nLastCol = std::clamp(m_nLastCol, 0, cols - 1);
    m_nFirstRow = std::clamp(m_nFirstRow, 0, rows - 1);
    m_nLastRow = std::clamp(m_nLastRow, 0, rows - 1);
    return true;
}

void TableChartBuilder::TrimSelection()
{
    // Keeps the first unbroken run of lines not marked empty. With rows 0..6 selected and rows 0
    // and 3 empty, first becomes 1 and last becomes 2; rows 4 to 6 are dropped although they hold
    // data.
    auto trim = [](int& first, int& last, auto isEmpty) {
        int at = first;
        while (at <= last && isEmpty(at))
            ++at;
        if (at > last)
            return;  // every line empty: kept as it was
        first = at;
        for (int next = at + 1; next <= last; ++next)
            if (isEmpty(next)) {
                last = next - 1;
                break;
            }
    };
    trim(m_nFirstRow, m_nLastRow, [this](int row) { return m_pTable->IsEmptyRow(row); });
    // A single selected column is kept even when the table marks it empty.
    if (m_nFirstCol < m_nLastCol)
        trim(m_nFirstCol, m_nLastCol, [this](int col) { return m_pTable->IsEmptyCol(col); });
}

bool TableChartBuilder::IsTextLine(bool column, int index) const
{
    // A line is judged only on its cells inside the selection, so the bounds come from the other
    // direction: rows for a column, columns for a row.
    const int first = column ? m_nFirstRow : m_nFirstCol;
    const int last = column ? m_nLastRow : m_nLastCol;
    for (int at = first; at <= last; ++at)
        if (!IsLabelText(column ? CellText(at, index) : CellText(index, at)))
            return false;
    return true;
}

bool TableChartBuilder::HasNumber(int firstCol, int firstRow) const
{
    for (int row = firstRow; row <= m_nLastRow; ++row)
        for (int col = firstCol; col <= m_nLastCol; ++col) {
            const std::string text = CellText(row, col);
            // Blank cells are ruled out first, so that an empty cell never counts as a number.
            if (text.find_first_not_of(" \t\r\n\v\f") != std::string::npos && !IsLabelText(text))
                return true;
        }
    return false;
}

void TableChartBuilder::TakeTextHeadings()
{
    m_textCols.clear();
    m_textRows.clear();
    // Only a line that heads figures: a selection of texts alone is kept as
    // the table marks it.
    while (m_nFirstCol < m_nLastCol && IsTextLine(true, m_nFirstCol) && HasNumber(m_nFirstCol + 1, m_nFirstRow))
        m_textCols.push_back(m_nFirstCol++);
    // Rows are judged on the columns still left after the loop above. Both loops compare with "<",
    // so at least one column and one row remain to be charted.
    while (m_nFirstRow < m_nLastRow && IsTextLine(false, m_nFirstRow) && HasNumber(m_nFirstCol, m_nFirstRow + 1))
        m_textRows.push_back(m_nFirstRow++);
}

std::vector<int> TableChartBuilder::FindHeadingCols() const
{
    // The lines were collected from the outside inwards; reading them backwards puts the nearest
    // first, ahead of the marked headings found below.
    std::vector<int> headings(m_textCols.rbegin(), m_textCols.rend());
    bool inRun = false;
    // Walks left over data columns to the first column marked empty, takes the unbroken run of
    // such columns and stops at the next data column. The run need not touch the selection: with
    // column 0 marked and column 2 selected, column 1 is passed over.
    for (int col = m_nFirstCol; col >= 0; --col) {
        if (!m_pTable->IsEmptyCol(col)) {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        // One cell that is not digits only is enough to make the column a heading; a marked column
        // of plain digits, such as row numbers, gives no names.
        for (int row = m_nFirstRow; row <= m_nLastRow; ++row)
            if (!IsDigitsOnly(CellText(row, col))) {
                headings.push_back(col);
                break;
            }
    }
    return headings;
}

std::vector<int> TableChartBuilder::FindHeadingRows() const
{
    std::vector<int> headings(m_textRows.rbegin(), m_textRows.rend());
    bool inRun = false;
    // The same walk as in FindHeadingCols, upwards over rows.
    for (int row = m_nFirstRow; row >= 0; --row) {
        if (!m_pTable->IsEmptyRow(row)) {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        for (int col = m_nFirstCol; col <= m_nLastCol; ++col)
            if (!IsDigitsOnly(CellText(row, col))) {
                headings.push_back(row);
                break;
            }
    }
    return headings;
}

void TableChartBuilder::BuildDataSets()
{
    // Series run along one direction (rows or columns) and categories along
    // the other; `at(series, category)` is the cell of one value.
    const bool byCol = m_bSeriesInCol;
    const int firstSeries = byCol ? m_nFirstCol : m_nFirstRow;
    const int lastSeries = byCol ? m_nLastCol : m_nLastRow;
    const int firstCategory = byCol ? m_nFirstRow : m_nFirstCol;
    const int lastCategory = byCol ? m_nLastRow : m_nLastCol;
    auto text = [&](int series, int category) {
        return byCol ? CellText(category, series) : CellText(series, category);
    };
    // Names come from the headings across the series, labels from those along the categories. For
    // column 2, rows 1 to 3 of the tests' balance sheet, by column, this gives one set 240, 70, 80
    // named 期末数 with the labels 货币资金, 应收账款 and 存货; by row, it gives three sets of one value.
    const std::vector<int> names = byCol ? FindHeadingRows() : FindHeadingCols();
    for (int s = firstSeries; s <= lastSeries; ++s) {
        std::vector<double> values;
        values.reserve(static_cast<std::size_t>(lastCategory - firstCategory + 1));
        for (int c = firstCategory; c <= lastCategory; ++c)
            values.push_back(CellNumber(text(s, c)));
        std::string name;
        // Here the heading line stands in the category's place of text(); for the labels below it
        // stands in the series' place.
        for (std::size_t h = 0; h < names.size(); ++h)
            name += (h ? " " : "") + text(s, names[h]);
        CDefaultDataSet set(std::move(values), std::move(name), kDefaultColor, &m_symbol);
        m_dataSets.AddDataSet(&set);
    }
    const std::vector<int> labels = byCol ? FindHeadingCols() : FindHeadingRows();
    m_labels.clear();
    for (int c = firstCategory; c <= lastCategory; ++c) {
        std::string label;
        for (std::size_t h = 0; h < labels.size(); ++h)
            label += (h ? "\n" : "") + text(labels[h], c);
        m_labels.push_back(std::move(label));
    }
    m_dataSets.SetLabels(m_labels);
}

CRect TableChartBuilder::ComputePlotArea(int width, int height) const
{
    // The legend takes a quarter of the width but at least 90: 100 of 400, yet 90 of 300. Without
    // a legend a margin of 30 stays.
    const int legend = m_bShowLegend ? std::max(static_cast<int>(width * 0.25), 90) : 30;
    const int left = !m_strYTitle.empty() && !m_bYAxisOnRight ? 80 : 50;
    // A pie always gets the taller top margin, since BuildChart may title it with its data set's
    // name when no title is set.
    const int top = m_strTitle.empty() && m_strChartType != "pie" ? 30 : 60;
    const int bottom = !m_strXTitle.empty() && !m_bXAxisOnTop ? 50 : 30;
    return CRect(left, top, width - legend, height - bottom);
}

std::unique_ptr<CChart> TableChartBuilder::BuildChart(int left, int top, int right, int bottom)
{
    const int width = right - left;
    const int height = bottom - top;
    // A copy, because data() of the const-free local string gives the factory a writable buffer.
    // An unknown kind returns before the data of the last build is cleared.
    std::string kind = m_strChartType;
    std::unique_ptr<CChart> chart(CChartFactory::CreateChart(kind.data(), width, height));
    if (!chart)
        return nullptr;
    m_dataSets.DeleteAll();
    m_labels.clear();
    m_textCols.clear();
    m_textRows.clear();
    if (ClampSelection()) {
        TrimSelection();
        TakeTextHeadings();
        BuildDataSets();
    }
    const bool pie = m_strChartType == "pie";
    chart->SetDataColorSet(m_colors);
    CRect plot = ComputePlotArea(width, height);
    // Makes room around the pie: a 400 by 300 area without legend gives 50, 60, 370, 270, which
    // shrinks to 60, 70, 350, 250.
    if (pie)
        plot = CRect(plot.left + 10, plot.top + 10, plot.right - 20, plot.bottom - 20);
    chart->SetChartSize(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
    chart->SetData(&m_dataSets);
    chart->Set3D(m_b3D);
    if (m_bShowLegend)
        chart->SetLengend(&m_legend);
    // The title object outlives a build, so the old text is cleared first. A pie then takes its
    // first data set's name, if there is one, and a title set by the user replaces either.
    m_title.SetTitle("");
    if (pie && m_dataSets.GetDataSet(0))
        m_title.SetTitle(m_dataSets.GetDataSet(0)->GetName());
    if (!m_strTitle.empty())
        m_title.SetTitle(m_strTitle);
    m_title.SetAlignment(ITitle::TopCenter);
    m_title.SetTextStyle(&m_titleStyle);
    chart->SetTitle(&m_title);
    chart->SetBG(0xFFFFFF, kTransparent, 0);
    const auto subStyle = static_cast<CChart::EN_SubStyle>(m_nSubStyle);
    chart->SetSubStyle(subStyle);
    if (m_strDataLabelFormat.empty())
        m_strDataLabelFormat = " ";
    chart->SetDataLabelFormat(m_strDataLabelFormat.c_str());
    // Axis settings apply only to charts built on CXYChart; for other kinds the cast gives null
    // and they are skipped.
    if (auto* xy = dynamic_cast<CXYChart*>(chart.get()); xy && !pie) {
        xy->SetGridColor(m_bXGrid ? 0x000000 : kTransparent, m_bYGrid ? 0x000000 : kTransparent);
        xy->GetXAxis()->SetTitle(m_strXTitle.c_str());
        xy->GetYAxis()->SetTitle(m_strYTitle.c_str());
        xy->SwapXY(m_bSwapXY);
        xy->SetXAxisOnTop(m_bXAxisOnTop);
        xy->SetYAxisOnRight(m_bYAxisOnRight);
        xy->GetXAxis()->SetWidth(m_nXAxisWidth);
        xy->GetYAxis()->SetWidth(m_nYAxisWidth);
        xy->SetLineWidth(1);
        xy->SetAggregateLabelStyle(&m_aggregateStyle);
    }
    chart->SetSubStyle(subStyle);
    if (auto* round = dynamic_cast<CPieChart*>(chart.get())) {
        // Switched off, the leader lines are drawn in the background's white instead of being left
        // out.
        round->SetJoinLine(m_bJoinLine ? 0x000000 : 0xFFFFFF, 1);
        round->SetLabelPos(12);
    }
    // For these bar sub-styles the format moves to the aggregate label and the data label becomes
    // a blank, so the figures are not written twice. The member itself is overwritten: a further
    // build without setting it again would pass the blank to both.
    if (m_strChartType == "bar" && (m_nSubStyle == 0 || m_nSubStyle == 3)) {
        auto* xy = static_cast<CXYChart*>(chart.get());
        xy->ShowAggregateLabel(true);
        xy->SetAggregateLabelFormat(m_strDataLabelFormat.c_str());
        m_strDataLabelFormat = " ";
        chart->SetDataLabelFormat(" ");
    }
    return chart;
}

std::unique_ptr<QImage> TableChartBuilder::RenderBitmap(int left, int top, int right, int bottom, CDC* dc)
{
    std::unique_ptr<CChart> chart = BuildChart(left, top, right, bottom);
    return chart ? chart->MakeBitmap(dc) : nullptr;
}

bool TableChartBuilder::RenderFile(int left, int top, int right, int bottom, const std::string& path)
{
    std::unique_ptr<CChart> chart = BuildChart(left, top, right, bottom);
    return chart && chart->MakeChart(path.c_str());
}

bool TableChartBuilder::RenderClipboard(int left, int top, int right, int bottom)
{
    std::unique_ptr<QImage> image = RenderBitmap(left, top, right, bottom, nullptr);
    if (!image)
        return false;
    Clipboard& clipboard = GetClipboard();
    bool done = false;
    if (clipboard.Open()) {
        // The chain stops at the first failure, so nothing is stored unless the clipboard was
        // emptied. Close follows each successful Open, whatever the chain gave.
        done = clipboard.Empty() && clipboard.SetData("image/png", BuilderImageBytes(*image, "PNG")) &&
               clipboard.SetData("image/bmp", BuilderImageBytes(*image, "BMP"));
        clipboard.Close();
    }
    if (!done)
        MessageBox("复制失败", "失败", MB_OK);
    return done;
}

}  // namespace ZelkorChart
