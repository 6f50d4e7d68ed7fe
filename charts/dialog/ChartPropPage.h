#pragma once

// What the four property pages of the chart dialog share: each is a child
// widget of the dialog's tab control holding some of the chart's settings;
// after every change of one of them by the user it takes the values from
// its controls and tells the chart dialog, which renders the chart again. A
// page the dialog has not handed its notification to tells no one.

#include <functional>
#include <string>

class QWidget;

namespace ZelkorChart {

class CChartPropPage {
public:
    virtual ~CChartPropPage() = default;
    // The page's widget, made as a child of the parent, named by its
    // resource ID.
    virtual QWidget* Create(QWidget* parent) = 0;
    // Adapts the page to a chart kind ("bar", "pie", ...).
    virtual void SetChartType(const std::string& kind) = 0;
    void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }

protected:
    void Notify()
    {
        if (m_notify)
            m_notify();
    }

private:
    std::function<void()> m_notify;
};

}  // namespace ZelkorChart
