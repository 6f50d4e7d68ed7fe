#pragma once

// The number dialogs as the query views show them: the insert dialog 154
// (edit 1030 with the spin 1031, static 1032, check box 1029) and the height
// and width dialog 155, in "宋体" 9 points as every query dialog; a text
// that is no whole number gets the framework's "请输入一个整数。".

#include "report/ui/DfWidthDlg.h"
#include "report/ui/DlgInputNumber.h"

namespace Query {

inline constexpr Report::NumberDialogStyle kQueryNumberStyle{9, "请输入一个整数。"};

class CDlgInputNumber : public Report::CDlgInputNumber {
public:
    explicit CDlgInputNumber(QWidget* parent = nullptr)
        : Report::CDlgInputNumber({"154", "1030", "1031", "1032", "1029"}, kQueryNumberStyle, parent)
    {
    }
};

class DfWidthDlg : public Report::DfWidthDlg {
public:
    explicit DfWidthDlg(QWidget* parent = nullptr) : Report::DfWidthDlg("155", kQueryNumberStyle, parent) {}
};

}  // namespace Query
