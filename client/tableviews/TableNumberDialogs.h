#pragma once

// The number dialogs as the table views show them: the insert dialog 147
// (edit 1022 with the spin 1029, label 1137, check box 1008) and the height
// and width dialog 135, in the application's font; a text that is no whole
// number gets the range message.

#include "report/ui/DfWidthDlg.h"
#include "report/ui/DlgInputNumber.h"

namespace Quarne {

class CDlgInputNumber : public Report::CDlgInputNumber {
public:
    explicit CDlgInputNumber(QWidget* parent = nullptr)
        : Report::CDlgInputNumber({"147", "1022", "1029", "1137", "1008"}, {}, parent)
    {
    }
};

class DfWidthDlg : public Report::DfWidthDlg {
public:
    explicit DfWidthDlg(QWidget* parent = nullptr) : Report::DfWidthDlg("135", {}, parent) {}
};

}  // namespace Quarne
