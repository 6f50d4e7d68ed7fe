#pragma once

// An editing grid of the query module's windows: the asset editor factory,
// the window, and the editors of check-box and unit cells (and, when asked,
// of short-code cells) registered in it.

class CTableEditWnd;
class IUnit;
class QWidget;

namespace Kestrune {

// False when the window cannot be made.
bool CreateAssetGrid(CTableEditWnd& grid, QWidget* parent, unsigned id, IUnit* units, bool lookup);

}  // namespace Kestrune
