#pragma once

// Watching the kit: an installed recorder is told every call as one line,
// the call's name and its arguments as the caller gave them, and the handle
// it made (or the size it gave back):
//
//   CXYChart_addBarLayer2(k, 3, 0) -> L1
//   CDataSet_setDataColor(d1, 0x8000FF00, -1, -1, -1)
//
// Handles are named within their chart (the chart k, layers L1, L2, ..., data
// sets d1, ..., the axes xAxis, yAxis, angularAxis, the plotArea, the legend,
// titles title1, ..., axis titles xTitle, yTitle), so the lines of two charts
// compare. Colours are hexadecimal (-1 stays -1), reals shortest, texts
// quoted (null unquoted), arrays in brackets.

#include <string>
#include <vector>

#include "platform/chartkit/ChartKitExport.h"

namespace ChartKit {

class CHARTKIT_API Recorder {
public:
    virtual ~Recorder() = default;
    virtual void OnCall(const std::string& call) = 0;
};

// Installs the process-wide recorder (not owned; null removes it) and
// returns the one installed before.
CHARTKIT_API Recorder* SetRecorder(Recorder* recorder);

// Keeps every call; installs itself for its lifetime and puts the recorder
// before it back when destroyed.
class CHARTKIT_API CallLog : public Recorder {
public:
    CallLog();
    ~CallLog() override;
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    void OnCall(const std::string& call) override { m_calls.push_back(call); }
    const std::vector<std::string>& Calls() const { return m_calls; }
    // The calls whose name (the text before "(") is the given one.
    std::vector<std::string> Named(const std::string& name) const;
    void Clear() { m_calls.clear(); }

private:
    Recorder* m_previous;
    std::vector<std::string> m_calls;
};

}  // namespace ChartKit
