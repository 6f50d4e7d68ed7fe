#pragma once

// What differs between the homes of the small number dialogs (the client's
// table views and the query module): the face the dialog is drawn in and the
// refusal of a text that is no whole number. The resource numbers are each
// dialog's own.

namespace Report {

struct NumberDialogStyle {
    // "宋体" of this many points; 0: the application's font.
    int fontPoints = 0;
    // The refusal of a text that is no whole number; null: the range message
    // "请输入一个介于%d到%d之间的整数", as for a number outside the range.
    const char* notInteger = nullptr;
};

}  // namespace Report
