/*
 * Builds the Qt font of an editor from the cell's LOGFONTA.
 */
#include "asset/commonlib/grid/CellFont.h"

#include <QFont>

#include <cmath>
#include <cstdlib>

#include "table/Cell.h"

namespace Tessilon {

QFont AssetEditorFont(const CCell& cell)
{
    const LOGFONTA logFont = cell.GetFont();
    QFont font(QString::fromStdString(logFont.lfFaceName));
    // The sign of the height is dropped: 10 and -10 both give 13.33, so 13 pixels. A height of 0
    // leaves Qt's default size.
    const long pixels = std::lround(std::abs(logFont.lfHeight) * 96.0 / 72.0);
    if (pixels > 0)
        font.setPixelSize(static_cast<int>(pixels));
    font.setBold(logFont.lfWeight >= 600);
    font.setItalic(logFont.lfItalic != 0);
    return font;
}

}  // namespace Tessilon
