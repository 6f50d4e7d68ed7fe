#pragma once

// The OK "1" (确定, the default button) and Cancel "2" (取消) row of the
// asset line's small database dialogs, right-aligned. Cancel rejects the
// dialog unless the dialog handles it itself. For the dialogs' .cpp files.

#include <functional>

class QBoxLayout;
class QDialog;

namespace Tessilon {

QBoxLayout* NewOkCancelRow(QDialog& dialog, std::function<void()> onOk, std::function<void()> onCancel = {});

}  // namespace Tessilon
