#pragma once

// The parts the small dialogs of the table views, the query module and this
// library share: the window in its home's style, OK and Cancel, and the
// whole-number check of a field. Only dialogs' .cpp files include this
// header.

#include "report/ReportExport.h"
#include "report/ui/NumberDialogStyle.h"

class QBoxLayout;
class QDialog;
class QLineEdit;
class QString;

namespace Report {

class OkDialog;

// Names and captions the dialog and draws it in the style's face.
void SetUpNumberDialog(OkDialog* dialog, const char* id, const QString& caption, const NumberDialogStyle& style);
// OK (1, the default button, which calls the dialog's accept) and Cancel
// (2), right-aligned in a row.
REPORT_API QBoxLayout* NewOkCancelRow(QDialog* dialog, const QString& okText, const QString& cancelText);
// "确定" and "取消".
QBoxLayout* NewNumberDialogButtons(OkDialog* dialog);
// The whole number in the field when it lies from low to high; otherwise
// the style's refusal (warning icon), the focus in the field and false.
REPORT_API bool ReadNumberDialogInteger(QLineEdit* field, int low, int high, const NumberDialogStyle& style,
                                        int& value);

}  // namespace Report
