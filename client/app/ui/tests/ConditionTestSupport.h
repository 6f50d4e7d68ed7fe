#pragma once

// A named condition added through pane 229's own add command, its formula
// editor and name dialog answered as a user answers them.

#include "client/analysis/ConditionWnd.h"
#include "client/tableviews/DlgFormulaEditor.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "platform/ui/MessageSink.h"

namespace AnalysisTest {

inline void AddNamedCondition(Quarne::CConditionWnd& pane, const char* text, const char* name)
{
    Quarne::CConditionWnd::s_pEditorRunner = [text](Quarne::CDlgFormulaEditor& dialog) {
        dialog.SetText(text);
        return IDOK;
    };
    CDlgSetParent::s_pRunner = [name](CDlgSetParent& dialog) {
        dialog.m_strText = name;
        return IDOK;
    };
    pane.OnAdd();
    Quarne::CConditionWnd::s_pEditorRunner = nullptr;
    CDlgSetParent::s_pRunner = nullptr;
}

}  // namespace AnalysisTest
