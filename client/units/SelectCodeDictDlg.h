#pragma once

// The code-dictionary dialog lives with the other unit dialogs.
#include "client/units/dialogs/SelectCodeDictDlg.h"
