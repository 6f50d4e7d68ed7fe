#pragma once

// The font of the client's dialogs, "宋体" 9 point as the old dialogs had it.
// The Windows family names are substituted by the CJK families Debian ships
// ("Noto Serif CJK SC", then "WenQuanYi Micro Hei"), installed once per
// process.

class QWidget;

void InstallFontSubstitutions();
void UseDialogFont(QWidget* dialog);
