#include "table/editor/EditorFont.h"

#include <QFont>

#include <cstdlib>

#include "table/Cell.h"

namespace ZelkorTable {

QFont ZkCellEditorFont(const CCell& cell)
{
    const LOGFONTA logFont = cell.GetFont();
    QFont font(QString::fromStdString(logFont.lfFaceName));
    const int pixels = std::abs(logFont.lfHeight) * 96 / 72;
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setBold(logFont.lfWeight >= 600);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

} // namespace ZelkorTable
