#pragma once

// One recorder line in the making (Recorder.h gives the form).

#include <string>

#include "platform/chartkit/ChartKit.h"

namespace ChartKit {

// The recorder installed, or null (the calls then format nothing).
class Recorder;
Recorder* ActiveRecorder();

class CallLine {
public:
    explicit CallLine(const char* name);
    CallLine& H(const Chart* c);
    CallLine& H(const Layer* l);
    CallLine& H(const DataSet* d);
    CallLine& H(const Axis* a);
    CallLine& H(const PlotArea* p);
    CallLine& H(const Box* b);
    CallLine& H(const ArrayMath* m);
    CallLine& I(int v);
    CallLine& C(int colour);
    CallLine& R(double v);
    CallLine& B(bool v);
    CallLine& T(const char* text);
    CallLine& Reals(const double* v, int n);
    CallLine& Colours(const int* v, int n);
    CallLine& Texts(const char* const* v, int n);
    // Sends the line, with the handle made when there is one.
    void Send(const std::string& made = {});

private:
    CallLine& Raw(const std::string& text);
    std::string m_line;
    bool m_first = true;
};

}  // namespace ChartKit
