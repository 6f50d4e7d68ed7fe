#pragma once

// The font the asset grid's drop-down and short-code editors show a cell's
// text in: the cell's face, bold and italic, its height from points to
// screen pixels at 96 per inch, rounded. For the editors' .cpp files only.

class CCell;
class QFont;

namespace Tessilon {

QFont AssetEditorFont(const CCell& cell);

}  // namespace Tessilon
