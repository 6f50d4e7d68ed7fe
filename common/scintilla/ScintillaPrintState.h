#pragma once

// What an editor window keeps from one print to the next: the printer and
// paper the user chose last.

#include "platform/gdi/PrintInfo.h"

namespace ScintillaCore {

struct ScintillaPrintState {
    bool hasDevSettings = false;
    DevSettings dev;
};

}  // namespace ScintillaCore
