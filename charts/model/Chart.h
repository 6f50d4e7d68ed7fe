#pragma once

// The abstract chart: the settings every kind shares (size, plot rectangle,
// 3D, background, colours, title, legend, data, sub-style, data-label
// format) and the finished picture, as a file or as an image. Each output
// call builds a fresh kit chart through the kind's PrepareChart, writes it
// and destroys it, so a chart can be drawn any number of times and changed
// in between.
//
// A chart owns none of the title, legend, data sets and styles given to it;
// the caller keeps them alive until the chart has been drawn. A chart
// without data draws as one with no data sets.

#include <memory>
#include <string>
#include <vector>

#include "charts/model/ChartTypes.h"
#include "charts/model/TavimorExport.h"
#include "platform/types/Geometry.h"

class CDC;
class QImage;

namespace ChartKit {
struct Chart;
}

namespace ZelkorChart {

class CDefaultDataSet;
class IDataSets;
class ILegend;
class ITitle;

class TAVIMOR_API CChart {
public:
    // The meaning of a sub-style depends on the kind; for the category kinds
    // it is the kit's data-combine method of every layer.
    enum EN_SubStyle : int {
        SubStyleNone = -1,
        Overlay = 0,
        Stack = 1,
        Depth = 2,
        Side = 3,
        Percentage = 4,
    };

    // 250 × 200, data-label format "{value}".
    CChart();
    // The given size, an empty data-label format.
    CChart(int width, int height);
    virtual ~CChart();
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    // The common drawing set-up on a kit chart: fonts, legend, title,
    // colours, background.
    virtual void Operate(ChartKit::Chart* c);
    // A new kit chart for the current settings; the caller destroys it.
    virtual ChartKit::Chart* PrepareChart() = 0;

    virtual void Set3D(bool on) { m_3D = on; }
    virtual bool Is3D() { return m_3D; }
    virtual void SetSize(int width, int height);
    virtual int GetHeight() { return m_height; }
    virtual int GetWidth() { return m_width; }
    // Stores left = x, top = y, right = x + width, bottom = y + height.
    virtual void SetChartSize(int x, int y, int width, int height);
    // The plot rectangle; the whole picture until SetChartSize is called.
    virtual CRect GetChartSize();
    virtual void SetBG(Color bgColor, Color bgEdgeColor, int raisedEffect);
    virtual Color GetBGColor() { return m_bgColor; }
    virtual void SetBorderColor(Color color) { m_borderColor = color; }
    virtual Color GetBorderColor() { return m_borderColor; }
    virtual void SetLengend(ILegend* legend) { m_legend = legend; }
    virtual ILegend* GetLegend() { return m_legend; }
    virtual void SetTitle(ITitle* title) { m_title = title; }
    virtual ITitle* GetTitle() { return m_title; }
    virtual void SetData(IDataSets* data) { m_data = data; }
    virtual IDataSets* GetData() { return m_data; }
    virtual void SetDataColor(Color color) { m_dataColor = color; }
    virtual Color GetDataColor() { return m_dataColor; }
    virtual void SetDataColorSet(std::vector<Color> colors) { m_dataColorSet = std::move(colors); }
    virtual std::vector<Color> GetDataColorSet() { return m_dataColorSet; }
    virtual void SetSubStyle(EN_SubStyle subStyle) { m_subStyle = subStyle; }
    virtual EN_SubStyle GetSubStyle() { return m_subStyle; }
    // Writes the picture in the format of the file's extension (".png",
    // ".jpg", ".jpeg", ".bmp"); false when nothing was written, and then no
    // file is left (an old one stays as it was).
    virtual bool MakeChart(const char* fileName);
    // The picture as an image the caller owns; null when it cannot be drawn
    // (a side below 1 or above 16,384 pixels). The device context is not
    // needed to make it.
    virtual std::unique_ptr<QImage> MakeBitmap(CDC* dc);

    void SetDataLabelFormat(const char* format) { m_dataLabelFormat = format ? format : ""; }
    std::string GetDataLabelFormat() const { return m_dataLabelFormat; }

protected:
    // The data sets to draw: none without data.
    int DataCount();
    CDefaultDataSet* DataAt(int index);
    std::vector<std::string> DataLabels();

    int m_width = 250;
    int m_height = 200;
    bool m_3D = true;
    EN_SubStyle m_subStyle = SubStyleNone;
    CRect m_rect;
    bool m_rectSet = false;
    Color m_bgColor = kTransparent;
    Color m_borderColor = kDefaultColor;
    Color m_dataColor = kDefaultColor;
    std::string m_dataLabelFormat = "{value}";
    Color m_bgEdgeColor = kDefaultColor;
    int m_raisedEffect = 0;
    std::vector<Color> m_dataColorSet;
    ITitle* m_title = nullptr;
    ILegend* m_legend = nullptr;
    IDataSets* m_data = nullptr;
};

}  // namespace ZelkorChart
