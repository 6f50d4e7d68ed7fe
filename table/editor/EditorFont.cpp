/*
 * Builds the Qt font for an editor from the cell's LOGFONTA, scaled to the editor's DPI and the
 * table's zoom.
 */
#include "table/editor/EditorFont.h"

#include <QFont>
#include <QWidget>

#include <cstdlib>

#include "platform/gdi/TableUnits.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace ZelkorTable {

QFont ZkCellEditorFont(const CTable& table, const CCell& cell, const QWidget& editor)
{
    const LOGFONTA logFont = cell.GetFont();
    QFont font(QString::fromStdString(logFont.lfFaceName));
    // A zero height keeps Qt's default size; the sign is dropped, so -12 and 12 give the same
    // height.
    if (logFont.lfHeight != 0)
        font.setPixelSize(FontPointsToPixels(std::abs(logFont.lfHeight), editor.logicalDpiY(), table.GetWndYScale()));
    font.setBold(logFont.lfWeight >= 600);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

} // namespace ZelkorTable
