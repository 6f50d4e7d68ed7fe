// The format commands of the base table view: borders with the split
// button that repeats the last pattern, alignment, fonts, the enter
// direction, the zoom combo and the float-table sum columns.
#include "client/tableviews/BaseView.h"

#include <QAction>
#include <QMainWindow>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/FrameResources.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/ChildFrame.h"
#include "client/tableviews/FloatTableDialogs.h"
#include "common/config/Config.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

namespace {

using Keys = ZelkorTable::CommandCellsProperty;

// The ten border patterns: left, right, top, bottom.
struct BorderPattern {
    // The command ID, which is also the object name, as text, of the toolbar button that shows
    // this pattern.
    unsigned id;
    bool left, right, top, bottom;
};
// The flags follow the order of the fields, so 33915 sets right, top and bottom and leaves out
// left; 33919 clears all four and 33920 sets all four. AddFormatCommands registers its border
// commands from this same table, so a pattern added here gets its command too.
constexpr BorderPattern kBorderPatterns[] = {
    {33911, true, false, false, false}, {33912, false, true, false, false}, {33913, false, false, true, false},
    {33914, false, false, false, true}, {33915, false, true, true, true},   {33916, true, false, true, true},
    {33917, true, true, false, true},   {33918, true, true, true, false},   {33919, false, false, false, false},
    {33920, true, true, true, true},
};

// The border properties are stored as text, so the flags are written as these words.
const char* TrueFalse(bool on)
{
    return on ? "true" : "false";
}

// The enter-direction menu entries and the tab order each one sets.
struct EnterDirectionItem {
    unsigned id;
    int order;
};
// The orders do not follow the IDs: 32789 sets 4 and 32793 sets 0. AddFormatCommands takes both
// the command and the check mark from here.
constexpr EnterDirectionItem kEnterDirections[] = {{32789, 4}, {32790, 3}, {32791, 1}, {32792, 2}, {32793, 0}};

}  // namespace

void CBaseView::SetBorders(unsigned id)
{
    // An ID that is not in the table falls through the loop and changes nothing.
    for (const BorderPattern& pattern : kBorderPatterns) {
        if (pattern.id != id)
            continue;
        // All four sides are written, also the false ones, so a pattern replaces the borders the
        // cells had instead of adding to them.
        Properties keys;
        keys.SetString(Keys::PROP_leftBorder, TrueFalse(pattern.left));
        keys.SetString(Keys::PROP_rightBorder, TrueFalse(pattern.right));
        keys.SetString(Keys::PROP_topBorder, TrueFalse(pattern.top));
        keys.SetString(Keys::PROP_bottomBorder, TrueFalse(pattern.bottom));
        Run(new ZelkorTable::CommandCellsProperty(m_pCurrentTable, Selection(), keys, nullptr));
        SetBorderButton(id);
        return;
    }
}

// Makes the split button repeat the given pattern on its next click. The button is searched for
// under the last command's ID, so its object name and m_nLastBorderCommand have to change
// together.
void CBaseView::SetBorderButton(unsigned id)
{
    CViewFrameHost* frame = GetMainFrame();
    if (frame == nullptr)
        return;
    // The split button is the toolbar action that opens the border popup;
    // the popup's own entries carry the same IDs.
    const QString name = QString::number(m_nLastBorderCommand);
    for (QToolBar* bar : frame->GetFrameWindow()->findChildren<QToolBar*>()) {
        for (QAction* button : bar->actions()) {
            if (button->objectName() != name || button->menu() == nullptr)
                continue;
            // Recorded only once the button has been found; without a match the old ID stays, and
            // with it the name to search for. Going from 33911 to 33920, the button named "33911"
            // is replaced by one named "33920", and the next search uses that name.
            m_nLastBorderCommand = id;
            if (id == CommandIdOf(button))
                return;
            // The route binds an action to the ID it had; the button is
            // made again under its new ID.
            auto* replacement = new QAction(CommandIcon(id), button->text(), bar);
            replacement->setObjectName(QString::number(id));
            replacement->setMenu(button->menu());
            // Inserting before the old action and then removing that one keeps the button's place
            // in the bar.
            bar->insertAction(button, replacement);
            bar->removeAction(button);
            // The menu now belongs to the replacement's button, so the old action lets go of it.
            // Deletion waits for the event loop, because this may be running from a signal of that
            // very action.
            button->setMenu(nullptr);
            button->deleteLater();
            // The bar creates the tool button when the action is inserted, so the popup mode can
            // be set only after that.
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(replacement)))
                tool->setPopupMode(QToolButton::MenuButtonPopup);
            frame->GetRouter().Bind(replacement);
            frame->GetRouter().Update(replacement);
            return;
        }
    }
}

void CBaseView::SetAlignment(const char* align)
{
    Properties keys;
    keys.SetString(Keys::PROP_halign, align);
    const CRect sel = Selection();
    // Executed directly rather than through Run, so that only the selected cells are redrawn and
    // not the whole view.
    m_pCurrentTable->Execute(new ZelkorTable::CommandCellsProperty(m_pCurrentTable, sel, keys, nullptr));
    m_pEditWnd->InvalidateRectOnCells(sel);
}

void CBaseView::UpdateEnterDirection(int order)
{
    // The order is stored first, then shown: by the child frame if the view has one, otherwise by
    // the icon on the main frame.
    SetTabOrder(order);
    if (CChildFrame* frame = GetChildFrame())
        frame->UpdateEnterDirectionButton(order);
    else
        CChildFrame::SetEnterDirectionIcon(GetMainFrame(), order);
}

void CBaseView::OnFloatSumColumns()
{
    CTable& table = *m_pCurrentTable;
    // The same attribute enables the command in AddOtherCommands; it is tested again because the
    // command can also be run by its ID.
    if (!table.GetAttribute(8)) {
        (void)MessageBox("该表的属性为不可汇总表", {}, MB_OK | MB_ICONWARNING);
        return;
    }
    CFhBaseDoc* doc = GetTaskDocument();
    // Without a document nothing is attached, and the reads below are left with their default
    // values.
    Config settings;
    if (doc != nullptr)
        settings.Attach((doc->GetTaskDir() + "/floattable.properties").c_str());
    // The template is named by its logical row number.
    std::string number;
    const ZmRCArray& rows = table.GetRowArray();
    for (int row = 0; row < rows.GetSize(); ++row) {
        // The first float template row counts; later ones are not looked at.
        if (rows[row].IsFloatTempl()) {
            // The loop index starts at 0 and the physical row number at 1, so index 4 is passed as
            // row 5.
            number = std::to_string(table.PhyRowToLogicRow(row + 1));
            break;
        }
    }
    // For table ID "T" and logical row 5 the prefix is "table.T.template5"; without a template row
    // it ends in "template" with no number.
    const std::string prefix = "table." + table.GetTableID() + ".template" + number;
    CDlgFloatTableSumCol dialog(this);
    dialog.m_pTable = &table;
    dialog.m_pConfig = &settings;
    // std::stoi throws on an empty string, so a table without a template row passes 0.
    dialog.m_nTemplate = number.empty() ? 0 : std::stoi(number);
    // The key must keep this spelling, or values stored under it would no longer be found.
    dialog.m_nIsDetail = settings.GetInt(prefix + ".isDetial", 1);
    // A missing key shows the mode the sum uses for it.
    dialog.m_bIsSum = settings.GetBool(prefix + ".isSum", false);
    (void)dialog.DoModal();
}

void CBaseView::AddFormatCommands()
{
    for (const BorderPattern& pattern : kBorderPatterns) {
        const unsigned id = pattern.id;
        AddCommand(id, [this, id] { SetBorders(id); });
    }
    AddCommand(32985, [this] { SetAlignment("left"); });
    AddCommand(32986, [this] { SetAlignment("center"); });
    AddCommand(32987, [this] { SetAlignment("right"); });
    for (const EnterDirectionItem& item : kEnterDirections) {
        const int order = item.order;
        AddCommand(item.id, [this, order] { UpdateEnterDirection(order); });
        // The orders in the table all differ, so at most one entry of the menu is checked.
        AddUpdate(item.id, [this, order](CommandState& s) { s.SetCheck(GetTabOrder() == order); });
    }

    // The font combos of the format bar: the selection takes the face or
    // the size chosen (new styles, not undoable commands).
    const auto applyFont = [this](bool face) {
        // Shared by the two font commands: true takes the face from one combo, false the size from
        // the other. The lambda is copied into both, as it has to outlive this method.
        CViewFrameHost* frame = GetMainFrame();
        if (frame == nullptr)
            return;
        // The combos are found by their command IDs as object names at each call; one that is not
        // there gives null, and the cells are then left alone.
        auto* faces = frame->GetFrameWindow()->findChild<QFontComboBox*>(QStringLiteral("40442"));
        auto* sizes = frame->GetFrameWindow()->findChild<QComboBox*>(QStringLiteral("40443"));
        CTable& table = *m_pCurrentTable;
        const CRect sel = Selection();
        // An empty property set, so the new style differs from the cell's own style only in the
        // font.
        const Properties none;
        for (int row = sel.top; row <= sel.bottom; ++row) {
            for (int col = sel.left; col <= sel.right; ++col) {
                // The cell is reached through its box, as for the focus. CPoint takes the column
                // first while GetCell takes the row first, hence the swapped arguments.
                const CPoint box = table.GetMappingBox(CPoint(col, row));
                CCell& cell = table.GetCell(box.y, box.x);
                // Starting from the cell's own font keeps what is not being chosen: a new face
                // leaves each cell its size, and a new size leaves it its face.
                LOGFONTA font = cell.GetFont();
                if (face && faces != nullptr)
                    font.lfFaceName = faces->currentFont().family().toStdString();
                else if (!face && sizes != nullptr && sizes->currentText().toInt() > 0)
                    font.lfHeight = sizes->currentText().toInt();
                else
                    continue;
                cell.SetStyle(table.GetStyleManager()->NewStyle(cell.GetStyle(), none, &font));
            }
        }
        m_pEditWnd->InvalidateRectOnCells(sel);
    };
    AddCommand(40442, [applyFont] { applyFont(true); });
    AddCommand(40443, [applyFont] { applyFont(false); });
}

// The opposite direction of applyFont: the combos take the face and size of the focus box, and no
// cell is changed.
void CBaseView::SyncFormatCombos()
{
    CViewFrameHost* frame = GetMainFrame();
    if (frame == nullptr || m_pCurrentTable == nullptr)
        return;
    const CPoint box = FocusBox();
    const LOGFONTA font = m_pCurrentTable->GetCell(box.y, box.x).GetFont();
    if (auto* faces = frame->GetFrameWindow()->findChild<QFontComboBox*>(QStringLiteral("40442"))) {
        // Signals are held back while the value is set, or the combo would report it like a user's
        // choice and could start the font command on the selection.
        const QSignalBlocker quiet(faces);
        faces->setCurrentFont(QFont(QString::fromStdString(font.lfFaceName)));
    }
    if (auto* sizes = frame->GetFrameWindow()->findChild<QComboBox*>(QStringLiteral("40443"))) {
        // Only a size that stands in the list can be shown; for any other, findText gives -1 and
        // the combo keeps its former entry.
        const int index = sizes->findText(QString::number(font.lfHeight));
        if (index >= 0) {
            const QSignalBlocker quiet(sizes);
            sizes->setCurrentIndex(index);
        }
    }
}

void CBaseView::AddOtherCommands()
{
    AddCommand(32932, [this] { m_pCurrentTable->CreateRefTable(); });
    AddCommand(32933, [this] {
        CTableUtil::GenRowNumber(m_pCurrentTable);
        RepaintView();
    });
    AddCommand(40793, [this] { OnFloatSumColumns(); });
    // Needs a float table that also has the attribute OnFloatSumColumns tests, so the message
    // there is met only when the command is run by another way than an enabled entry.
    AddUpdate(40793, [this](CommandState& s) {
        s.Enable(m_pCurrentTable != nullptr && m_pCurrentTable->IsFloatTable() && m_pCurrentTable->GetAttribute(8));
    });
    // Saving one table as a file is the subclasses'.
    AddCommand(33609, [] {});
    AddUpdate(33609, [this](CommandState& s) {
        const bool table = m_pCurrentTable != nullptr && !IsEmptyTable(m_pCurrentTable);
        s.Enable(table);
        // The caption is set only when there is a table to save; otherwise the entry keeps the
        // text it has and is disabled.
        if (table)
            s.SetText("另存为单表文件");
    });
    AddCommand(1054, [this] {
        // Binding comes first, so that the repaint already shows the table as it is bound anew.
        BindTable();
        RepaintView();
    });
    AddUpdate(1054, [](CommandState& s) { s.Enable(); });
}

}  // namespace Quarne
