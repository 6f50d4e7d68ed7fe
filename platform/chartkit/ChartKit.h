#pragma once

// Our chart kit: the calls the chart model makes, under the names it knows
// them by, over opaque handles. A kit chart is a scene; nothing is drawn
// until the chart is written (makeChart, makeChart2), when a QPainter back end
// lays it out and paints it into an antialiased ARGB32 image.
//
// Handles: one chart handle serves the XY, pie and polar charts and their
// base; one layer handle every kind of layer; one box handle titles and
// legends. A call that does not apply to the handle's kind, or gets a null
// handle, does nothing. Destroying a chart frees everything made from it.
//
// Codes (alignment, combine methods, symbols, colours, label formats) are
// those the model passes: see Codes in ChartKitTypes.h. Texts are UTF-8; a
// null text draws as nothing. Arrays are copied.
//
// A recorder, when installed, is told every call with its arguments, so the
// model's call sequences can be compared exactly (Recorder.h).

#include "platform/chartkit/ChartKitExport.h"

namespace ChartKit {
struct Chart;
struct Layer;
struct DataSet;
struct Axis;
struct PlotArea;
struct Box;
struct ArrayMath;

// A block of bytes owned by the chart that made it (freed with the chart).
struct MemBlock {
    const char* data = nullptr;
    int len = 0;
};

// Values owned by the object that gave them.
struct DoubleArray {
    const double* data = nullptr;
    int len = 0;
};

// makeChart2's format: a complete BMP file image.
constexpr int BMP = 4;
}  // namespace ChartKit

// --- Charts ---------------------------------------------------------------------
CHARTKIT_API ChartKit::Chart* CXYChart_create(int width, int height, int bgColor, int edgeColor, int raisedEffect);
CHARTKIT_API ChartKit::Chart* CPieChart_create(int width, int height, int bgColor, int edgeColor, int raisedEffect);
CHARTKIT_API ChartKit::Chart* CPolarChart_create(int width, int height, int bgColor, int edgeColor, int raisedEffect);
CHARTKIT_API void CBaseChart_destroy(ChartKit::Chart* c);

CHARTKIT_API void CBaseChart_setDefaultFonts(ChartKit::Chart* c, const char* normal, const char* bold,
                                             const char* italic, const char* boldItalic);
CHARTKIT_API ChartKit::Box* CBaseChart_addLegend(ChartKit::Chart* c, int x, int y, bool vertical, const char* font,
                                                 double fontSize);
CHARTKIT_API ChartKit::Box* CBaseChart_layoutLegend(ChartKit::Chart* c);
CHARTKIT_API ChartKit::Box* CBaseChart_addTitle2(ChartKit::Chart* c, int alignment, const char* text, const char* font,
                                                 double fontSize, int fontColor, int bgColor, int edgeColor);
CHARTKIT_API void CBaseChart_setColors(ChartKit::Chart* c, int paletteEntry, const int* colors, int count);
CHARTKIT_API void CBaseChart_setBackground(ChartKit::Chart* c, int color, int edgeColor, int raisedEffect);
// The format follows the file name's extension (".png", ".jpg", ".jpeg",
// ".bmp", any letter case); anything else writes nothing. The picture goes
// to a temporary file beside the target, renamed over it when complete.
CHARTKIT_API bool CBaseChart_makeChart(ChartKit::Chart* c, const char* fileName);
// Format BMP gives a complete 24-bit BMP file image; any other, or a picture
// that cannot be drawn, an empty block.
CHARTKIT_API ChartKit::MemBlock CBaseChart_makeChart2(ChartKit::Chart* c, int format);

// --- Boxes ----------------------------------------------------------------------
CHARTKIT_API void CTextBox_setMaxWidth(ChartKit::Box* b, int width);
CHARTKIT_API int CBox_getWidth(ChartKit::Box* b);
CHARTKIT_API int CBox_getHeight(ChartKit::Box* b);
CHARTKIT_API void CBox_setPos(ChartKit::Box* b, int x, int y);

// --- XY charts ------------------------------------------------------------------
CHARTKIT_API ChartKit::PlotArea* CXYChart_setPlotArea(ChartKit::Chart* c, int x, int y, int width, int height,
                                                      int bgColor, int altBgColor, int edgeColor, int hGridColor,
                                                      int vGridColor);
CHARTKIT_API void CPlotArea_setBackground(ChartKit::PlotArea* p, int color, int altColor, int edgeColor);
CHARTKIT_API ChartKit::Axis* CXYChart_xAxis(ChartKit::Chart* c);
CHARTKIT_API ChartKit::Axis* CXYChart_yAxis(ChartKit::Chart* c);
CHARTKIT_API void CXYChart_swapXY(ChartKit::Chart* c, bool swap);
CHARTKIT_API void CXYChart_setXAxisOnTop(ChartKit::Chart* c, bool onTop);
CHARTKIT_API void CXYChart_setYAxisOnRight(ChartKit::Chart* c, bool onRight);
CHARTKIT_API ChartKit::Layer* CXYChart_addBarLayer2(ChartKit::Chart* c, int dataCombineMethod, int depth);
CHARTKIT_API ChartKit::Layer* CXYChart_addAreaLayer2(ChartKit::Chart* c, int dataCombineMethod, int depth);
CHARTKIT_API ChartKit::Layer* CXYChart_addLineLayer2(ChartKit::Chart* c, int dataCombineMethod, int depth);
CHARTKIT_API ChartKit::Layer* CXYChart_addScatterLayer(ChartKit::Chart* c, const double* xData, int xLen,
                                                       const double* yData, int yLen, const char* name, int symbol,
                                                       int symbolSize, int fillColor, int edgeColor);
// A straight line fitted to the values (x = 0, 1, ...), or to the points.
CHARTKIT_API ChartKit::Layer* CXYChart_addTrendLayer(ChartKit::Chart* c, const double* data, int len, int color,
                                                     const char* name, int depth);
CHARTKIT_API ChartKit::Layer* CXYChart_addTrendLayer2(ChartKit::Chart* c, const double* xData, int xLen,
                                                      const double* yData, int yLen, int color, const char* name,
                                                      int depth);
CHARTKIT_API ChartKit::Layer* CXYChart_addSplineLayer(ChartKit::Chart* c, const double* data, int len, int color,
                                                      const char* name);

// --- Layers ---------------------------------------------------------------------
CHARTKIT_API ChartKit::DataSet* CLayer_addDataSet(ChartKit::Layer* l, const double* data, int len, int color,
                                                  const char* name);
CHARTKIT_API void CDataSet_setDataColor(ChartKit::DataSet* d, int color, int edgeColor, int shadowColor,
                                        int shadowEdgeColor);
CHARTKIT_API void CDataSet_setDataSymbol(ChartKit::DataSet* d, int symbol, int size, int fillColor, int edgeColor,
                                         int lineWidth);
CHARTKIT_API void CLayer_set3D(ChartKit::Layer* l, int depth, int gap);
CHARTKIT_API void CLayer_setLineWidth(ChartKit::Layer* l, int width);
CHARTKIT_API void CLayer_setDataCombineMethod(ChartKit::Layer* l, int method);
// Both switch their labels on.
CHARTKIT_API void CLayer_setDataLabelStyle(ChartKit::Layer* l, const char* font, double fontSize, int fontColor,
                                           double angle);
CHARTKIT_API void CLayer_setAggregateLabelStyle(ChartKit::Layer* l, const char* font, double fontSize, int fontColor,
                                                double angle);
CHARTKIT_API void CLayer_setDataLabelFormat(ChartKit::Layer* l, const char* format);
CHARTKIT_API void CLayer_setAggregateLabelFormat(ChartKit::Layer* l, const char* format);
// Texts for "{field0}", "{field1}", ... in the label formats, one per point.
CHARTKIT_API void CLayer_addExtraField(ChartKit::Layer* l, const char* const* texts, int count);
CHARTKIT_API void CBarLayer_setBarGap(ChartKit::Layer* l, double barGap, double subBarGap);
CHARTKIT_API void CBarLayer_setBarWidth(ChartKit::Layer* l, int barWidth, int subBarWidth);
CHARTKIT_API void CBarLayer_setMinLabelSize(ChartKit::Layer* l, int size);
CHARTKIT_API void CAreaLayer_setMinLabelSize(ChartKit::Layer* l, int size);
// Symbol sizes per point; scale type 0 pixels, 1 x-axis units, 2 y-axis units.
CHARTKIT_API void CLineLayer_setSymbolScale(ChartKit::Layer* l, const double* sizes, int len, int scaleType,
                                            const double* sizes2, int len2);

// --- Axes -----------------------------------------------------------------------
CHARTKIT_API void CAxis_setWidth(ChartKit::Axis* a, int width);
CHARTKIT_API ChartKit::Box* CAxis_setTitle(ChartKit::Axis* a, const char* text, const char* font, double fontSize,
                                           int fontColor);
CHARTKIT_API void CAxis_setLabelStyle(ChartKit::Axis* a, const char* font, double fontSize, int fontColor,
                                      double angle);
CHARTKIT_API void CAxis_setLabels(ChartKit::Axis* a, const char* const* texts, int count);

// --- Curves ---------------------------------------------------------------------
CHARTKIT_API ChartKit::ArrayMath* CArrayMath_create(const double* data, int len);
CHARTKIT_API void CArrayMath_destroy(ChartKit::ArrayMath* m);
// Locally weighted regression over x = 0, 1, ...; smoothness is the share
// of the points each fit uses.
CHARTKIT_API ChartKit::ArrayMath* CArrayMath_lowess(ChartKit::ArrayMath* m, double smoothness, int iterations);
CHARTKIT_API ChartKit::DoubleArray CArrayMath_result(ChartKit::ArrayMath* m);

// --- Pie charts -----------------------------------------------------------------
CHARTKIT_API void CPieChart_setData(ChartKit::Chart* c, const double* data, int len, const char* const* labels,
                                    int labelCount);
CHARTKIT_API void CPieChart_setPieSize(ChartKit::Chart* c, int x, int y, int radius);
CHARTKIT_API void CPieChart_setLineColor(ChartKit::Chart* c, int edgeColor, int joinLineColor);
CHARTKIT_API void CPieChart_setExplodeGroup(ChartKit::Chart* c, int startSector, int endSector, int distance);
CHARTKIT_API void CPieChart_set3D(ChartKit::Chart* c, int depth, double angle, bool shadowMode);
CHARTKIT_API void CPieChart_setStartAngle(ChartKit::Chart* c, double startAngle, bool clockwise);
// Method 0 labels around the pie, 1 in two columns at its sides.
CHARTKIT_API void CPieChart_setLabelLayout(ChartKit::Chart* c, int method, int pos, int topBound, int bottomBound);
// Distance of the labels outside the sector edge (negative: inside).
CHARTKIT_API void CPieChart_setLabelPos(ChartKit::Chart* c, int pos, int joinLineColor);
CHARTKIT_API void CPieChart_setJoinLine(ChartKit::Chart* c, int joinLineColor, int joinLineWidth);
CHARTKIT_API void CPieChart_setLabelStyle(ChartKit::Chart* c, const char* font, double fontSize, int fontColor);
CHARTKIT_API void CPieChart_setLabelFormat(ChartKit::Chart* c, const char* format);

// --- Polar charts ---------------------------------------------------------------
CHARTKIT_API ChartKit::Layer* CPolarChart_addAreaLayer(ChartKit::Chart* c, const double* data, int len, int color,
                                                       const char* name);
CHARTKIT_API void CPolarLayer_setDataLabelFormat(ChartKit::Layer* l, const char* format);
CHARTKIT_API ChartKit::Axis* CPolarChart_angularAxis(ChartKit::Chart* c);
CHARTKIT_API void CAngularAxis_setLabelStyle(ChartKit::Axis* a, const char* font, double fontSize, int fontColor,
                                             double angle);
CHARTKIT_API void CAngularAxis_setLabels(ChartKit::Axis* a, const char* const* texts, int count);
CHARTKIT_API void CPolarChart_setPlotArea(ChartKit::Chart* c, int x, int y, int radius, int bgColor, int edgeColor,
                                          int edgeWidth);
