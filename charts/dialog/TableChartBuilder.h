#pragma once

// A chart of cells a user selected in a report table. The builder narrows
// the selection to its block of data rows and columns, names the data sets
// and categories from the heading lines next to it, makes one data set per
// row (or per column) and configures a chart of the chosen kind; then it
// shows, saves or copies the picture. No widgets: the chart dialog copies
// its settings in before every rendering.
//
// A table that marks no heading lines (a query's result, whose name column
// is data to the table) may bring its names into the selection: a first
// selected column (or row) of label texts only, with more of the selection
// after it, names the data sets (or the categories) in place of a number
// line of zeros, nearest first before the marked headings.
//
// The selection is put in order and clamped into the table before it is
// read, so a selection the table has outgrown or that runs backwards reads
// only cells that exist; a table without rows or columns gives no data
// sets. The table itself is never changed.

#include <memory>
#include <string>
#include <vector>

#include "charts/dialog/LisserandExport.h"
#include "charts/model/DataSet.h"
#include "charts/model/DataSymbol.h"
#include "charts/model/Legend.h"
#include "charts/model/TextStyle.h"
#include "charts/model/Title.h"

class CDC;
class CTable;
class QImage;

namespace ZelkorChart {

class CChart;

class LISSERAND_API TableChartBuilder {
public:
    TableChartBuilder();
    ~TableChartBuilder();
    TableChartBuilder(const TableChartBuilder&) = delete;
    TableChartBuilder& operator=(const TableChartBuilder&) = delete;

    // The chart for the current settings over the area's width and height
    // (left and top are not used); null when the kind is unknown.
    std::unique_ptr<CChart> BuildChart(int left, int top, int right, int bottom);
    // BuildChart drawn as an image; null without a chart or picture.
    std::unique_ptr<QImage> RenderBitmap(int left, int top, int right, int bottom, CDC* dc);
    // BuildChart written to the file in the format of its extension; false
    // (and no file) without a chart or when the picture was not written.
    bool RenderFile(int left, int top, int right, int bottom, const std::string& path);
    // The picture on the clipboard as "image/png" and "image/bmp". A
    // clipboard that does not open, empty or take the data shows "复制失败"
    // (caption "失败") and gives false.
    bool RenderClipboard(int left, int top, int right, int bottom);

    // The selection as read by the last build, and its data.
    CDefaultDataSets& GetDataSets() { return m_dataSets; }
    const std::vector<std::string>& GetLabels() const { return m_labels; }
    // The plot rectangle for a chart area of the given size.
    CRect ComputePlotArea(int width, int height) const;

    // Settings, written by the dialog before every rendering.
    bool m_b3D = false;
    bool m_bShowLegend = false;
    bool m_bXGrid = false;
    bool m_bYGrid = false;
    // True: one data set per selected column; false: one per selected row.
    bool m_bSeriesInCol = false;
    // A chart factory keyword: "bar", "pie", "scatter", "line", "area",
    // "bubble", "radia", "trend".
    std::string m_strChartType;
    int m_nSubStyle = -1;
    std::string m_strTitle;
    std::string m_strXTitle;
    std::string m_strYTitle;
    bool m_bSwapXY = false;
    bool m_bXAxisOnTop = false;
    bool m_bYAxisOnRight = false;
    int m_nXAxisWidth = 2;
    int m_nYAxisWidth = 2;
    std::string m_strDataLabelFormat;
    // Leader lines of pie labels.
    bool m_bJoinLine = false;
    CTable* m_pTable = nullptr;  // not owned
    int m_nFirstCol = 0;
    int m_nFirstRow = 0;
    int m_nLastCol = 0;
    int m_nLastRow = 0;

private:
    // Orders and clamps the selection; false for a table without cells.
    bool ClampSelection();
    void TrimSelection();
    // Moves first columns and rows of label texts out of the selection
    // into m_textCols and m_textRows, nearest last.
    void TakeTextHeadings();
    bool IsTextLine(bool column, int index) const;
    // Whether a cell from the column and row to the selection's end holds
    // a number.
    bool HasNumber(int firstCol, int firstRow) const;
    // Heading columns (or rows) next to the selection, nearest first.
    std::vector<int> FindHeadingCols() const;
    std::vector<int> FindHeadingRows() const;
    void BuildDataSets();
    std::string CellText(int row, int col) const;

    std::vector<int> m_textCols;
    std::vector<int> m_textRows;
    CDefaultDataSymbol m_symbol;
    CDefaultDataSets m_dataSets;
    std::vector<std::string> m_labels;
    std::vector<Color> m_colors;
    CDefaultLegend m_legend;
    CTextStyle m_titleStyle;
    CTextStyle m_aggregateStyle;
    CDefaultTitle m_title;
};

}  // namespace ZelkorChart
