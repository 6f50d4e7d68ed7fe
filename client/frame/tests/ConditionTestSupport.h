#pragma once

// A named condition added through pane 229's own add command, its formula
// editor and name dialog answered as a user answers them.

#include "client/analysis/results/ConditionWnd.h"
#include "client/tableviews/DlgFormulaEditor.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "platform/ui/MessageSink.h"

namespace AnalysisTest {

inline void AddNamedCondition(Quarne::CConditionWnd& pane, const char* text, const char* name)
{
    // The runners are plain function pointers: the answers wait in statics.
    static const char* s_text;
    static const char* s_name;
    s_text = text;
    s_name = name;
    Quarne::CConditionWnd::s_pEditorRunner = [](Quarne::CDlgFormulaEditor& dialog) {
        dialog.SetText(s_text);
        return IDOK;
    };
    CDlgSetParent::s_pRunner = [](CDlgSetParent& dialog) {
        dialog.m_strText = s_name;
        return IDOK;
    };
    pane.OnAdd();
    Quarne::CConditionWnd::s_pEditorRunner = nullptr;
    CDlgSetParent::s_pRunner = nullptr;
}

}  // namespace AnalysisTest
