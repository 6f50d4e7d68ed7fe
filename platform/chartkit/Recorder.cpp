/*
 * Turns calls into lines of text and hands each to the one recorder that is active in the process.
 * A CallLog makes itself active when built and puts the previous recorder back when destroyed, so
 * nested logs must end in reverse order. A CallLine gathers arguments through chained calls, which
 * all end in Raw, and Send closes and delivers the line.
 */
#include "platform/chartkit/Recorder.h"

#include <cstdio>

#include "platform/chartkit/CallLine.h"
#include "platform/chartkit/Scene.h"

namespace ChartKit {

namespace {
Recorder* g_recorder = nullptr;

std::string KitReal(double v)
{
    char buffer[40];
    // At most ten significant digits, without trailing zeros: 2.50 becomes 2.5, and 0.1 + 0.2
    // becomes 0.3.
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}
}  // namespace

Recorder* SetRecorder(Recorder* recorder)
{
    Recorder* before = g_recorder;
    g_recorder = recorder;
    return before;
}

Recorder* ActiveRecorder() { return g_recorder; }

CallLog::CallLog() : m_previous(SetRecorder(this)) {}

CallLog::~CallLog() { SetRecorder(m_previous); }

std::vector<std::string> CallLog::Named(const std::string& name) const
{
    std::vector<std::string> found;
    // The parenthesis is part of the comparison, so a name does not match longer names that begin
    // with it.
    for (const std::string& call : m_calls)
        if (call.compare(0, name.size() + 1, name + "(") == 0)
            found.push_back(call);
    return found;
}

CallLine::CallLine(const char* name) : m_line(name) { m_line += '('; }

CallLine& CallLine::Raw(const std::string& text)
{
    if (!m_first)
        m_line += ", ";
    m_first = false;
    m_line += text;
    return *this;
}

CallLine& CallLine::H(const Chart* c) { return Raw(c ? "k" : "null"); }
CallLine& CallLine::H(const Layer* l) { return Raw(l ? l->name : "null"); }
CallLine& CallLine::H(const DataSet* d) { return Raw(d ? d->name : "null"); }
CallLine& CallLine::H(const Axis* a) { return Raw(a ? a->name : "null"); }
CallLine& CallLine::H(const PlotArea* p) { return Raw(p ? "plotArea" : "null"); }
CallLine& CallLine::H(const Box* b) { return Raw(b ? b->name : "null"); }
CallLine& CallLine::H(const ArrayMath* m) { return Raw(m ? "m" : "null"); }
CallLine& CallLine::I(int v) { return Raw(std::to_string(v)); }
CallLine& CallLine::R(double v) { return Raw(KitReal(v)); }
CallLine& CallLine::B(bool v) { return Raw(v ? "true" : "false"); }

CallLine& CallLine::C(int colour)
{
    // Stays decimal, where the hexadecimal form would read 0xFFFFFFFF.
    if (colour == -1)
        return Raw("-1");
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(colour));
    return Raw(buffer);
}

CallLine& CallLine::T(const char* text) { return Raw(text ? "\"" + std::string(text) + "\"" : "null"); }

// Adds two arguments, the list and its length: 1 and 2.5 give "[1, 2.5], 2". A null array gives an
// empty list with n unchanged.
CallLine& CallLine::Reals(const double* v, int n)
{
    std::string list = "[";
    for (int i = 0; v && i < n; ++i)
        list += (i ? ", " : "") + KitReal(v[i]);
    Raw(list + "]");
    return I(n);
}

CallLine& CallLine::Colours(const int* v, int n)
{
    std::string list = "[";
    for (int i = 0; v && i < n; ++i) {
        CallLine one("");
        one.C(v[i]);
        // Reuses the format of C and cuts off the parenthesis that the constructor put in front.
        list += (i ? ", " : "") + one.m_line.substr(1);
    }
    Raw(list + "]");
    return I(n);
}

CallLine& CallLine::Texts(const char* const* v, int n)
{
    std::string list = "[";
    for (int i = 0; v && i < n; ++i)
        list += (i ? ", " : "") + (v[i] ? "\"" + std::string(v[i]) + "\"" : std::string("null"));
    Raw(list + "]");
    return I(n);
}

void CallLine::Send(const std::string& made)
{
    if (!g_recorder)
        return;
    m_line += ')';
    if (!made.empty())
        m_line += " -> " + made;
    g_recorder->OnCall(m_line);
}

}  // namespace ChartKit
