#pragma once
// A table model reaching up into the dialogs: the report library's layer
// check must refuse this include.
#include "report/ui/DlgUnitSelect.h"
