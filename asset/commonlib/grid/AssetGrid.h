#pragma once

// An editing grid of the asset windows: the asset editor factory,
// the window, and the editors of check-box and unit cells (and, when asked,
// of short-code cells) registered in it.

#include "asset/commonlib/TessilonExport.h"

class CTableEditWnd;
class IUnit;
class QWidget;

namespace Tessilon {

// False when the window cannot be made.
TESSILON_API bool CreateAssetGrid(CTableEditWnd& grid, QWidget* parent, unsigned id, IUnit* units, bool lookup);

}  // namespace Tessilon
