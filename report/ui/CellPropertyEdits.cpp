// What a change of an item of the cell property grid does: the cell
// property keys of the change, applied to the selected range by one
// undoable command; the query attributes written straight into the cells.

#include "report/ui/CellPropertyGrid.h"

#include <algorithm>
#include <cmath>

#include <QMetaObject>

#include "platform/ui/qt/PropertyGrid.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace {

using Keys = ZelkorTable::CommandCellsPropertyKeys;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

const char* Flag(bool on)
{
    return on ? "true" : "false";
}

void SetKey(Properties& keys, const char* key, const QString& value)
{
    keys.SetString(key, value.toStdString().c_str());
}

// The effective cells of the selected range; stored ones only when asked.
std::vector<CCell*> SelectedCells(CTable* table, bool storedOnly)
{
    std::vector<CCell*> cells;
    // Both ends of the range count: rows 2 to 3 and columns 1 to 2 give four positions. Those
    // without a cell are skipped before GetCell is called.
    const CRect range = table->m_SelectedRange;
    for (int row = range.top; row <= range.bottom; ++row)
        for (int column = range.left; column <= range.right; ++column)
            if (table->GetCellPtr(row, column) != nullptr) {
                CCell& cell = table->GetCell(row, column);
                if (cell.IsEffective() && (!storedOnly || cell.IsStore()))
                    cells.push_back(&cell);
            }
    return cells;
}

}  // namespace

// Entered from the grid's callback and from the queued dictionary change of case 146. Any code but
// 3, a null item or a missing table writes nothing; the result is 0 either way.
long CCellPropertyGrid::OnGridNotify(unsigned long code, PropertyGridItem* item)
{
    if (code != 3 || item == nullptr || m_pTable == nullptr)
        return 0;
    ApplyKeys(*item);
    return 0;
}

// Turns one changed item into keys, chosen by its ID, for one command on the selected range. Only
// keys the change touches are set. Some cases also change other items or their locks, so that the
// grid agrees with the keys.
void CCellPropertyGrid::ApplyKeys(PropertyGridItem& item)
{
    Properties keys;
    const QString value = item.GetValue();
    const bool yes = item.GetBool();
    switch (item.GetID()) {
    case 129:
        // Locks and unlocks the items that depend on the type before the keys are built. A date
        // also gets input control 6 and length 8 here, since its width item is locked and cannot
        // supply one.
        DataTypeChanged(value);
        if (value == U("数值")) {
            keys.SetString(Keys::PROP_dataType, "numeric");
            keys.SetString(Keys::PROP_inputControl, "0");
        } else if (value == U("文本")) {
            keys.SetString(Keys::PROP_dataType, "text");
            keys.SetString(Keys::PROP_inputControl, "0");
        } else {
            keys.SetString(Keys::PROP_dataType, "date");
            keys.SetString(Keys::PROP_inputControl, "6");
            keys.SetString(Keys::PROP_length, "8");
        }
        keys.SetString(Keys::PROP_isStore, "true");
        break;
    case 130: {
        // The clamped number goes back into the item, so the grid shows what the key holds: 300
        // becomes 255 and 0 becomes 1.
        const int width = std::clamp(item.GetNumber(), 1, 255);
        item.SetNumber(width);
        keys.SetInt(Keys::PROP_length, width);
        break;
    }
    case 131: keys.SetString(Keys::PROP_checkLength, Flag(yes)); break;
    case 136: {
        const int decimals = std::clamp(item.GetNumber(), 0, 30);
        item.SetNumber(decimals);
        keys.SetInt(Keys::PROP_floatCount, decimals);
        break;
    }
    case 137: keys.SetString(Keys::PROP_thousandMark, Flag(yes)); break;
    case 138: keys.SetString(Keys::PROP_showZero, Flag(yes)); break;
    case 139:
        VarTextChanged(yes);
        keys.SetString(Keys::PROP_varText, Flag(yes));
        break;
    case 145: SetKey(keys, Keys::PROP_fieldName, value); break;
    case 141: SetKey(keys, Keys::PROP_description, value); break;
    case 142: keys.SetString(Keys::PROP_isStore, Flag(yes)); break;
    case 143: keys.SetString(Keys::PROP_isConvert, Flag(yes)); break;
    case 144: keys.SetString(Keys::PROP_isSum, Flag(yes)); break;
    case 146:
        if (value == U("组合框")) {
            keys.SetString(Keys::PROP_inputControl, "2");
            // The dictionary follows in a command of its own, once this one
            // is done (the toolkit re-posted its notification).
            if (Item(147) && !Item(147)->GetValue().isEmpty())
                QMetaObject::invokeMethod(
                    this, [this] { (void)OnGridNotify(3, Item(147)); }, Qt::QueuedConnection);
        } else {
            keys.SetString(Keys::PROP_inputControl, "0");
        }
        // Unlocks the dictionary item before the queued call reaches case 147, which writes no
        // keys for a locked one. The call waits for the event loop, so this line runs first; with
        // `this` as its context it is dropped if the grid is destroyed meanwhile.
        InputModeChanged(value);
        break;
    case 147:
        if (!item.IsReadOnly() && m_pDictionFactory && !value.isEmpty()) {
            // A dictionary the registry no longer knows writes no keys.
            ZelkorTable::Diction* byName = m_pDictionFactory->GetDiction(value.toStdString().c_str());
            // The item holds a name but the key takes the ID, so the name is resolved first. The
            // length comes from the dictionary found by that ID, and the three keys are written
            // together or not at all.
            ZelkorTable::Diction* byId = byName ? m_pDictionFactory->GetDictionByID(byName->GetID().c_str()) : nullptr;
            if (byName && byId) {
                keys.SetString(Keys::PROP_dictionary, byName->GetID().c_str());
                keys.SetInt(Keys::PROP_length, byId->GetLength());
                keys.SetString(Keys::PROP_floatCount, "0");
            }
        }
        break;
    case 148:
        keys.SetString(Keys::PROP_dictItem, value == U("含义") ? "1" : value == U("代码及含义") ? "2" : "0");
        break;
    case 157:
        keys.SetString(Keys::PROP_halign, value == U("左对齐") ? "left" : value == U("居中") ? "center" : "right");
        break;
    case 158:
        keys.SetString(Keys::PROP_valign, value == U("顶对齐") ? "top" : value == U("居中") ? "center" : "bottom");
        break;
    case 159: {
        keys.SetString(Keys::PROP_fgcolor, std::to_string(item.GetFontColour()).c_str());
        LogFont font = item.GetFont();
        // Undoes the conversion of SetFontPage: a height of -16 pixels becomes 12 points.
        font.lfHeight = -static_cast<int>(std::lround(font.lfHeight * 72.0 / 96.0));
        // This command carries a font besides the keys, so the case returns instead of reaching
        // the shared command at the end, which passes none.
        m_pTable->Execute(new ZelkorTable::CommandCellsProperty(m_pTable, m_pTable->m_SelectedRange, keys, &font));
        m_pTable->SetTableDataModified(true);
        return;
    }
    case 160: keys.SetString(Keys::PROP_bgcolor, std::to_string(item.GetColour()).c_str()); break;
    case 165:
        // Shrinking and wrapping exclude each other: ticking one clears the other in the grid and
        // in the same command. Unticking leaves the other alone.
        keys.SetString(Keys::PROP_fillCell, Flag(yes));
        if (yes) {
            Item(164)->SetBool(false);
            keys.SetString(Keys::PROP_wordWrap, "false");
        }
        break;
    case 164:
        keys.SetString(Keys::PROP_wordWrap, Flag(yes));
        if (yes) {
            Item(165)->SetBool(false);
            keys.SetString(Keys::PROP_fillCell, "false");
        }
        break;
    case 149: case 151: case 153: case 155: {
        const int id = item.GetID();
        const char* shown = id == 149 ? Keys::PROP_topBorder : id == 151 ? Keys::PROP_rightBorder
                            : id == 153 ? Keys::PROP_bottomBorder : Keys::PROP_leftBorder;
        const char* width = id == 149 ? Keys::PROP_topBorderWidth : id == 151 ? Keys::PROP_rightBorderWidth
                            : id == 153 ? Keys::PROP_bottomBorderWidth : Keys::PROP_leftBorderWidth;
        keys.SetString(shown, value == U("无") ? "false" : "true");
        // Choosing 无 sets just the visibility key; choosing 2 sets that to "true" and the width to
        // "2".
        if (value != U("无"))
            SetKey(keys, width, value);
        break;
    }
    case 156: keys.SetString(Keys::PROP_borderColor, std::to_string(item.GetColour()).c_str()); break;
    case 166: {
        // The position in the list is the number given to the cells, 1 for 平均值. A text outside the
        // list gives -1 and leaves the cells alone.
        const int n = static_cast<int>(CellPropertyAggregateTexts().indexOf(value));
        if (n >= 0)
            for (CCell* cell : SelectedCells(m_pTable, true))
                ReportEngine::SetCellAggregate(cell, n);
        break;
    }
    case 163: {
        // SetQueryProperty turns the same numbers back into texts, so both places must agree.
        const int n = value == U("横向") ? 1 : value == U("纵向") ? 2 : value == U("无") ? 0 : -1;
        if (n >= 0)
            for (CCell* cell : SelectedCells(m_pTable, true))
                ReportEngine::SetCellFill(cell, n);
        break;
    }
    case 169:
        // Unlike fill and aggregate, this also goes to effective cells that are not stored.
        for (CCell* cell : SelectedCells(m_pTable, false))
            ReportEngine::SetCellMerge(cell, value == U("是") ? 1 : 0);
        break;
    default:
        break;
    }
    // The common end of all cases but 159. The query cases arrive without keys, having written to
    // the cells already, and rely on the next line to mark the table modified.
    m_pTable->Execute(new ZelkorTable::CommandCellsProperty(m_pTable, m_pTable->m_SelectedRange, keys, nullptr));
    m_pTable->SetTableDataModified(true);
}
