#pragma once

// The unit selection dialog lives with the other unit dialogs.
#include "client/units/dialogs/DlgUnitSel.h"
