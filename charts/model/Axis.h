#pragma once

// One axis: labels, a title, label and title styles the caller keeps alive
// (null: the defaults of the chart), a line width in pixels (2). The label
// gap (0) and the label format are kept for callers; drawing does not use
// them.

#include <string>
#include <vector>

#include "charts/model/TavimorExport.h"

namespace ZelkorChart {

class ITextStyle;

class TAVIMOR_API IAxis {
public:
    virtual ~IAxis();
    virtual std::vector<std::string> GetLabels() = 0;
    virtual void SetLabels(std::vector<std::string> labels) = 0;
    virtual std::string GetTitle() = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual int GetLabelGap() = 0;
    virtual void SetLabelGap(int gap) = 0;
    virtual ITextStyle* GetLabelStyle() = 0;
    virtual void SetLabelStyle(ITextStyle* style) = 0;
    virtual ITextStyle* GetTitleStyle() = 0;
    virtual void SetTitleStyle(ITextStyle* style) = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetWidth() = 0;
};

class TAVIMOR_API CDefaultAxis : public IAxis {
public:
    std::vector<std::string> GetLabels() override { return m_labels; }
    void SetLabels(std::vector<std::string> labels) override { m_labels = std::move(labels); }
    std::string GetTitle() override { return m_title; }
    void SetTitle(const char* title) override { m_title = title ? title : ""; }
    int GetLabelGap() override { return m_labelGap; }
    void SetLabelGap(int gap) override { m_labelGap = gap; }
    ITextStyle* GetLabelStyle() override { return m_labelStyle; }
    void SetLabelStyle(ITextStyle* style) override { m_labelStyle = style; }
    ITextStyle* GetTitleStyle() override { return m_titleStyle; }
    void SetTitleStyle(ITextStyle* style) override { m_titleStyle = style; }
    void SetWidth(int width) override { m_width = width; }
    int GetWidth() override { return m_width; }

    void SetLabelFormat(const char* format) { m_labelFormat = format ? format : ""; }
    std::string GetLabelFormat() const { return m_labelFormat; }

private:
    std::vector<std::string> m_labels;
    std::string m_title;
    int m_labelGap = 0;
    ITextStyle* m_labelStyle = nullptr;
    ITextStyle* m_titleStyle = nullptr;
    int m_width = 2;
    std::string m_labelFormat;
};

}  // namespace ZelkorChart
