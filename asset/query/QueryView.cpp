/*
 * Shows the document's current result in an editing grid and carries out the table commands on it.
 * OnUpdate brings the document's state: one hint swaps the table in the grid and the print base,
 * the other passes the tab names to the frame. A tab choice comes back as a message that event()
 * hands to the document. A double click travels from OnChildNotify to OnDblClk, which turns the
 * focused row into a condition for the equipment dialog.
 */
#include "asset/query/QueryView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <QVBoxLayout>

#include "asset/common/AppManager.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/grid/DlgShowTableCol.h"
#include "asset/commonlib/grid/FindInTable.h"
#include "asset/commonlib/grid/AssetGrid.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryErrors.h"
#include "asset/query/ReverseQuery.h"
#include "charts/dialog/MakeChartDlg.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/qt/WindowMessageEvent.h"
#include "print/PrintFrame.h"
#include "table/CellRenderer.h"
#include "table/Table.h"
#include "table/TextWidthMemo.h"
#include "table/grid/ColumnFit.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWndNotify.h"

namespace Kestrune {

namespace {

constexpr const char* kNoEquipment = "找不到相应的设备信息";

}  // namespace

// The grid goes to the CTableView base as a unique_ptr; m_pEditWnd is a second, non-owning pointer
// to it, fetched once the base is built.
CQueryView::CQueryView(CQueryDoc* doc, QWidget* frame, QWidget* parent)
    : QWidget(parent),
      Pelandro::CTableView(std::make_unique<CTableEditWnd>()),
      m_pDoc(doc),
      m_pFrame(frame),
      m_pEditWnd(static_cast<CTableEditWnd*>(Pelandro::CTableView::GetTableWnd())),
      m_pFitWidths(std::make_unique<ZelkorTable::TextWidthMemo>())
{
    setObjectName(QString::number(ID_VIEW));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MysqlKestruneParam* host = m_pDoc->GetHost();
    if (Tessilon::CreateAssetGrid(*m_pEditWnd, this, 100, host ? host->GetUnitManager() : nullptr, false)) {
        layout->addWidget(m_pEditWnd->GetWindow());
        m_pEditWnd->SetTable(GetEmptyTable());
        m_pEditWnd->Init();
    }
    AddCommands();
}

CQueryView::~CQueryView()
{
    // The find dialog lets go of the table before it goes; the table view
    // then closes its window.
    m_pFind.reset();
}

CTable* CQueryView::GetShownTable() const
{
    return m_pEditWnd->GetTable();
}

// The placeholder counts as no table, so the result commands stay disabled while the document has
// no current table.
bool CQueryView::HasTable() const
{
    return GetShownTable() && GetShownTable() != GetEmptyTable();
}

void CQueryView::OnUpdate(int hint)
{
    if (hint == 1) {
        if (!m_pEditWnd->GetWindow())
            return;
        CTable* table = m_pDoc->GetCurrentTable();
        if (!table)
            table = GetEmptyTable();
        // A repeated hint for the table already shown ends here, so an open find dialog stays and
        // the grid is not set up again.
        if (table == m_pEditWnd->GetTable())
            return;
        if (MysqlKestruneParam* host = m_pDoc->GetHost())
            table->SetDictionFactory(host->m_pDictionFactory);
        // A find over the table that goes would search freed cells.
        m_pFind.reset();
        // A column whose texts would have to shrink below the least
        // readable size grows to hold them: names in results stay legible
        // on screen and on paper.
        if (table != GetEmptyTable())
            WidenNarrowColumns(*table, *m_pEditWnd, m_pFitWidths.get());
        // The shown table is the one the view prints.
        Pelandro::CTableView::SetTable(table, false);
        // Painting is off from SetTable until Init has run, so the new table is not drawn half set
        // up; update() then asks for a repaint.
        QWidget* window = m_pEditWnd->GetWindow();
        window->setUpdatesEnabled(false);
        m_pEditWnd->SetTable(table);
        m_pEditWnd->Init();
        window->setUpdatesEnabled(true);
        window->update();
    } else if (hint == 2) {
        // The names are local and travel as a raw address, so the receiver has to copy what it
        // wants to keep before the send returns.
        std::vector<CTable*> tables;
        m_pDoc->GetCatalogNodeTables(tables);
        std::vector<std::string> names;
        for (CTable* table : tables)
            names.push_back(table->GetTableName());
        SendWindowMessage(m_pFrame, QM_SET_TABLE_NAMES, 0, reinterpret_cast<std::intptr_t>(&names));
    }
}

bool CQueryView::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        if (message->Message() == QM_SELECT_TABLE)
            Guarded([&] { m_pDoc->SelectTable(static_cast<unsigned>(message->WParam())); });
        return true;
    }
    return QWidget::event(event);
}

void CQueryView::AddCommands()
{
    // Wraps a command so that an exception ends in a message box; the work is copied, as the
    // wrapper outlives this method.
    const auto guarded = [](auto work) { return [work] { Guarded(work); }; };
    AddCommand(57643, guarded([this] { GetShownTable()->Undo(); }));
    AddCommand(57644, guarded([this] { GetShownTable()->Redo(); }));
    AddCommand(57635, guarded([this] { GetShownTable()->EditCut(); }));
    AddCommand(57634, guarded([this] { (void)GetShownTable()->EditCopy(); }));
    AddCommand(57637, guarded([this] { GetShownTable()->EditPaste(); }));
    AddCommand(ID_FIND, guarded([this] { OnFind(); }));
    AddCommand(ID_LOCK_HEADER, guarded([this] {
        m_pEditWnd->Freeze();
        m_pEditWnd->GetWindow()->update();
    }));
    AddCommand(ID_SHOW_COLUMNS, guarded([this] { OnShowColumns(); }));
    AddCommand(ID_CHART, guarded([this] { OnChart(); }));
    AddCommand(57607, guarded([this] { (void)OnFilePrint(); }));
    AddCommand(57608, guarded([this] { (void)OnFilePrint(); }));
    AddCommand(57609, guarded([this] { (void)OnFilePrintPreview(); }));
    AddUpdate(57643, [this](CommandState& state) { state.Enable(HasTable() && GetShownTable()->CanUndo()); });
    AddUpdate(57644, [this](CommandState& state) { state.Enable(HasTable() && GetShownTable()->CanRedo()); });
    const auto writable = [this](CommandState& state) { state.Enable(HasTable() && !GetShownTable()->IsReadOnly()); };
    AddUpdate(57635, writable);
    AddUpdate(57637, writable);
    AddUpdate(57634, [this](CommandState& state) { state.Enable(HasTable()); });
    // Read from the table on each update, not from a flag of the view, so text and check mark
    // follow when another table is shown.
    AddUpdate(ID_LOCK_HEADER, [this](CommandState& state) {
        const bool frozen = GetShownTable() && GetShownTable()->IsHeadFreezed();
        state.SetText(frozen ? "取消锁定" : "锁定表头");
        state.SetCheck(frozen);
    });
    // The commands over a result want one.
    for (unsigned id : {ID_FIND, ID_SHOW_COLUMNS, ID_CHART, 57607u, 57608u, 57609u})
        AddUpdate(id, [this](CommandState& state) { state.Enable(HasTable()); });
}

void CQueryView::OnFind()
{
    auto find = std::make_unique<Tessilon::FindInTable>(m_pEditWnd, GetShownTable());
    if (MysqlKestruneParam* host = m_pDoc->GetHost())
        find->SetUnitManager(host->GetUnitManager());
    m_pFind = std::move(find);
    (void)m_pFind->Create();
}

void CQueryView::OnShowColumns()
{
    CTable* table = GetShownTable();
    if (!HasTable())
        return;
    Tessilon::CDlgShowTableCol dialog(table, this);
    // The data area's left edge is the first column offered and its top the number of header rows,
    // so header columns are left out. With top 2, a column headed "价格" over "单价" is listed as
    // "价格单价".
    const CRect area = table->GetDataAreaRect();
    for (int col = area.left; col < table->GetColumnCount(); ++col) {
        // The caption is the column's header rows, one after the other.
        std::string caption;
        for (int row = 0; row < area.top; ++row)
            caption += table->GetCellValue(row, col);
        dialog.m_vecCols.push_back(col);
        dialog.m_vecNames.push_back(caption);
    }
    // OK with no column chosen changes nothing; otherwise the loop below would hide each data
    // column.
    if (dialog.DoModal() != IDOK || dialog.m_vecShowCols.empty())
        return;
    table->SetShowHiddenRowCol(false);
    // Both states are written, so a column hidden earlier comes back when chosen: offered 1, 2, 3
    // with 1 and 3 chosen hides 2 and unhides the others.
    for (int col : dialog.m_vecCols) {
        const bool shown = std::find(dialog.m_vecShowCols.begin(), dialog.m_vecShowCols.end(), col) !=
                           dialog.m_vecShowCols.end();
        table->SetColHidden(col, !shown);
    }
    m_pEditWnd->Init();
    m_pEditWnd->GetWindow()->update();
}

void CQueryView::OnChart()
{
    CTable* table = GetShownTable();
    if (!HasTable())
        return;
    ZelkorChart::CMakeChartDlg dialog(this);
    dialog.m_pTable = table;
    const CRect& selected = table->m_SelectedRange;
    dialog.m_nFirstCol = selected.left;
    dialog.m_nFirstRow = selected.top;
    dialog.m_nLastCol = selected.right;
    dialog.m_nLastRow = selected.bottom;
    (void)dialog.DoModal();
}

// Id and name have to match together: the id "WX" opens page 5 under the name "维修" and none under
// another name.
int CQueryView::GetEquipmentPage(const CTable& table)
{
    static const struct {
        const char* id;
        const char* name;
        int page;
    } pages[] = {
        {"SBZB", "设备主表", 0}, {"FJ", "附件信息查询", 2}, {"JKXX", "进口信息", 3}, {"JLB", "计量表", 4},
        {"WX", "维修", 5},       {"XLDJ", "效率登记", 6},   {"JZBD", "JZBD", 7},   {"FZJ", "非转经", 8},
    };
    for (const auto& page : pages)
        if (table.GetTableID() == page.id && table.GetTableName() == page.name)
            return page.page;
    return -1;
}

// Blanks and tabs at the ends are dropped and the rest must be one integer: " 42 " gives 42, "12a"
// and "1.5" give 0. A text of "0" cannot be told from a failure.
int CQueryView::EquipmentNumber(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return 0;
    const std::string digits = text.substr(first, last - first + 1);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    // strtoll skips leading white space by itself, so a line break before "5" gets past the end
    // test; the character test below turns it away.
    const long long number = std::strtoll(digits.c_str(), &end, 10);
    // A whole decimal number within the int range, nothing else.
    if (*end != '\0' || errno == ERANGE || digits.find_first_not_of("+-0123456789") != std::string::npos ||
        number < INT_MIN || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}

std::string CQueryView::EquipmentCondition(int id)
{
    std::string table = CAppManager::GetInstance()->GetString("MainTable");
    if (table.empty())
        table = CAppManager::GetInstance()->GetString("DBTABLE.g_EQUIPMAIN");
    if (table.empty())
        return {};
    // Each part of "database.table" as an identifier of its own.
    std::string quoted;
    std::size_t start = 0;
    while (true) {
        // For "asset.main" dot is 5 and the first piece "asset"; the next pass starts at 6, finds
        // no dot, and substr cuts the oversized length to the end, giving "main".
        const std::size_t dot = table.find('.', start);
        quoted += Tessilon::SqlIdentifier(std::string_view(table).substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        quoted += '.';
        start = dot + 1;
    }
    return quoted + ".id = " + std::to_string(id);
}

void CQueryView::OnDblClk()
{
    CTable* table = GetShownTable();
    if (!HasTable())
        return;
    const int page = GetEquipmentPage(*table);
    if (page < 0)
        return;
    // Zero stands for no equipment: it stays when there is no "sbid" column and comes back from
    // EquipmentNumber for a text it cannot read.
    int number = 0;
    for (int col = 0; col < table->GetColumnCount(); ++col) {
        // Row 0 holds the field names, and the first match in any letter case wins. With the focus
        // on row 0 itself the text read is "sbid", which gives 0 and so the message.
        if (QString::fromStdString(table->GetCellValue(0, col)).compare(QStringLiteral("sbid"), Qt::CaseInsensitive) == 0) {
            number = EquipmentNumber(table->GetCellValue(table->m_FocusCell.y, col));
            break;
        }
    }
    const std::string condition = number > 0 || number < 0 ? EquipmentCondition(number) : std::string();
    if (number == 0 || condition.empty()) {
        MessageBox(kNoEquipment, {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    MysqlKestruneParam* host = m_pDoc->GetHost();
    CDlgReverseQuery dialog("设备查询主表", condition, "", 0, nullptr);
    dialog.Init(host ? host->GetUnitManager() : nullptr, host ? host->m_pConnection : nullptr,
                host ? host->m_pDictionFactory : nullptr);
    // A static setting of the dialog class, so it is written before DoModal on each double click
    // that gets this far.
    CDlgReverseQuery::SetCurrentPage(page);
    (void)dialog.DoModal();
}

int CQueryView::OnFilePrint()
{
    if (!HasTable())
        return 0;
    CWaitCursor wait;
    return RunPrint();
}

bool CQueryView::OnFilePrintPreview()
{
    // The current table as it is, without a data source: the print
    // window's preview, and its page setup, over it.
    return HasTable() && Pelandro::OpenPrintWindow(GetShownTable(), nullptr, true) != nullptr;
}

// Other notifications are ignored, and the result is 0 even when the double click ended in an
// error message.
long CQueryView::OnChildNotify(const NotifyHeader& header, void* /*record*/)
{
    if (header.code == NM_DBLCLK)
        Guarded([this] { OnDblClk(); });
    return 0;
}

}  // namespace Kestrune
