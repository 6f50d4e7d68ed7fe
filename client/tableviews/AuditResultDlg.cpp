/*
 * Runs the modal audit result window: a filtered list of units fills a tree, and the selection and
 * checkboxes decide which report is written. The dialog keeps both the full and the filtered list,
 * and copies its checkboxes to the text view before text is built. The text view queues formatted
 * lines in m_pending and moves them into documents, a first batch at once and the rest by timer.
 * One CAuditCellValues serves both the coloured report and the plain report of all units.
 * OnInitDialog has to run before exec, because it connects the views to the document and to each
 * other.
 */
#include "client/tableviews/AuditResultDlg.h"

#include <charconv>

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include "client/document/DlgAuditResult.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/document/UnitTreeBuilerFactory.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/AuditReportOutput.h"
#include "report/ui/AuditResultControls.h"
#include "report/ui/ProgressDlg.h"
#include "report/ui/UnitTree.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/UnitSorter.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableModel.h"

namespace Quarne {

// While this is null, SetResults gives the tree no sorter.
CallBackUnitSorter* (*CAuditResultLeftView::s_pNewSorter)(CFhBaseDoc*) = nullptr;

namespace {

// The report's character formats: "宋体" (the system's CJK serif where it is
// missing), the height in twips, the colour, bold or not.
QTextCharFormat AuditReportFormat(int twips, int red, int green, int blue, bool bold)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("WenQuanYi Micro Hei")});
    // A point is 20 twips: 200 gives 10 pt and 235 gives 11.75 pt, which an integer division would
    // cut to 11.
    format.setFontPointSize(twips / 20.0);
    format.setForeground(QColor(red, green, blue));
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// An int in decimal, as "%d" writes it.
void AppendDecimal(std::string& out, int number)
{
    // The longest 32-bit int, -2147483648, takes 11 characters, so the buffer suffices. to_chars
    // writes no terminating NUL, hence the append by length.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

QString AuditReportText(const std::string& text)
{
    return QString::fromStdString(text);
}


}  // namespace

// Counts both kinds whatever the checkboxes show, so a unit with warnings only still counts as
// having messages while warnings are hidden.
int CountUnitMessages(const CUnitAuditResult& unit)
{
    int count = 0;
    for (const CAuditResult* result : unit.m_results)
        if (result)
            count += static_cast<int>(result->getErrors().size() + result->getWarnings().size());
    return count;
}

// --- Cell values --------------------------------------------------------------

CAuditCellValues::CAuditCellValues(CFhBaseDoc* document) : m_pDocument(document) {}

// Defined here, where CUnitDataGuard is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
CAuditCellValues::~CAuditCellValues() = default;

bool CAuditCellValues::Open()
{
    if (m_pGuard)
        return true;
    // A refusal is remembered, so the following cells do not each construct a guard again.
    if (m_bRefused)
        return false;
    // The cast gives null for a missing document as well as for one of another kind; both count as
    // open, without a guard.
    auto* document = dynamic_cast<CQuorbinDoc*>(m_pDocument);
    if (!document)
        return true;  // no unit to put aside
    auto guard = std::make_unique<CUnitDataGuard>(document);
    if (!guard->IsAllowed()) {
        m_bRefused = true;
        return false;
    }
    // Only an allowed guard is kept, and it then lives as long as this object.
    m_pGuard = std::move(guard);
    return true;
}

std::string CAuditCellValues::Format(const std::string& unitKey, const AuditCellRef& cell, const char* separator)
{
    std::string piece;
    AppendTo(piece, unitKey, cell, separator);
    return piece;
}

void CAuditCellValues::AppendTo(std::string& out, const std::string& unitKey, const AuditCellRef& cell,
                                const char* separator)
{
    // The reference's table pointer is compared with the document's own tables and never followed,
    // so a reference to a table that is gone ends up with no table and an empty value.
    CTable* table = nullptr;
    if (m_pDocument)
        for (CTable* own : m_pDocument->GetTables())
            if (own == cell.m_pTable)
                table = own;
    std::string value;
    bool quoted = false;
    if (table && Open()) {
        ZelkorTable::TableModel* model = table->GetTableModel();
        auto loaded = m_loaded.find(table);
        // A table holds one unit at a time. Cells asked for units A, A, B cost two loads; going
        // back to A costs a third.
        if (model && (loaded == m_loaded.end() || loaded->second != unitKey)) {
            model->Clear();
            (void)model->Load(unitKey.c_str());
            // Recorded whatever Load returns, so the next cell of the same unit does not load the
            // table again.
            m_loaded[table] = unitKey;
            ++m_nLoads;
        }
        // Rows and columns count from zero. The sizes are read after the load, and a cell outside
        // them keeps the empty value.
        if (cell.m_nRow >= 0 && cell.m_nCol >= 0 && cell.m_nRow < table->GetRowCount() &&
            cell.m_nCol < table->GetColumnCount()) {
            value = table->GetCellValue(cell.m_nRow, cell.m_nCol);
            const CCell* shown = table->GetCellPtr(cell.m_nRow, cell.m_nCol);
            quoted = shown && (shown->IsText() || shown->IsDate());
        }
    }
    // Written piece by piece as "%s[%d, %d] = %s" (the value in quotes for
    // text and dates) prints it, each text up to its first NUL: a report
    // writes one piece per cell of every message, and printf's parsing was
    // most of the time of writing one.
    if (cell.m_pTable && table)
        out.append(table->GetTableID().c_str());
    // With table ID T1, row 2, column 3 and the text abc, the piece reads T1[2, 3] = "abc".
    // Without a table it is just [2, 3] = and the separator.
    out += '[';
    AppendDecimal(out, cell.m_nRow);
    out += ", ";
    AppendDecimal(out, cell.m_nCol);
    out += "] = ";
    if (quoted)
        out += '"';
    out.append(value.c_str());
    if (quoted)
        out += '"';
    out += separator;
}

// --- Text view ------------------------------------------------------------------

CAuditResultTextView::CAuditResultTextView(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("report"));
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
    // Queued lines point at these member formats instead of copying them, so they must not change
    // while lines are waiting.
    m_oddFormat = AuditReportFormat(200, 0, 128, 128, false);
    m_countFormat = AuditReportFormat(200, 250, 0, 0, false);
    m_evenFormat = AuditReportFormat(200, 0, 0, 200, false);
    m_tableFormat = AuditReportFormat(200, 0, 0, 0, true);
    m_unitFormat = AuditReportFormat(235, 0, 0, 0, true);
    m_pFillTimer = new QTimer(this);
    // A zero interval fires each time the event loop is idle, so one batch is written per turn and
    // the window still answers input in between.
    m_pFillTimer->setInterval(0);
    QObject::connect(m_pFillTimer, &QTimer::timeout, this, [this] { AppendPending(m_nStepLines); });
}

// Only stores the flags; text already shown stays as it is until the next ShowUnits.
void CAuditResultTextView::SetOptions(int errors, int warnings, int values)
{
    m_nErrors = errors;
    m_nWarnings = warnings;
    m_nValues = values;
}

std::string CAuditResultTextView::ResultTitle(CFhBaseDoc* document, const std::string& tableID)
{
    CTable* table = document ? document->FindTable(tableID) : nullptr;
    // Without a document or a matching table, the result is titled as audit formulas between
    // tables.
    return table ? table->GetTableName() + "(" + table->GetTableID() + ")" : std::string("表间审核公式");
}

// Reads values for the unit in m_strCurrentKey, so ShowUnits sets that key before it asks for a
// unit's lines.
std::string CAuditResultTextView::MessageLines(const std::string& prefix, const CAuditResult::AuditInfo& info)
{
    const bool values = m_nValues && m_pValues;
    std::string lines;
    // Room for the usual line of values, so that it grows in place.
    lines.reserve(prefix.size() + info.m_strMsg.size() + 1 + (values ? 10 + 48 * info.m_cells.size() : 0));
    lines += prefix;
    lines += info.m_strMsg;
    lines += '\n';
    if (values) {
        // The value line is written even when the message names no cells; it then holds only the
        // indent.
        lines.append(8, ' ');
        for (const auto& cell : info.m_cells)
            if (cell)
                m_pValues->AppendTo(lines, m_strCurrentKey, *cell, "\t");
        lines += '\n';
    }
    return lines;
}

void CAuditResultTextView::ShowUnits(const std::list<CUnitAuditResult*>& units)
{
    // Painting stays off until the new document is in place, so no intermediate state is drawn.
    setUpdatesEnabled(false);
    if (m_pValues)
        m_pValues->Reset();
    // Drops the lines and the half-written document of the report before, or its lines would come
    // first in this one.
    StopFilling();
    const auto append = [this](const std::string& text, const QTextCharFormat& format) {
        // Stores the address of the format, so only the member formats may be passed here, not a
        // temporary.
        m_pending.push_back({AuditReportText(text), &format});
    };
    for (const CUnitAuditResult* unit : units) {
        if (!unit)
            continue;
        m_strCurrentKey = unit->m_strUnitCode;
        // A list of several units with the all-units option on gives every unit a heading, even
        // one without messages. Otherwise a unit needs at least one message to get one.
        if ((units.size() > 1 && m_bAllUnits) || CountUnitMessages(*unit) >= 1)
            append(unit->m_strUnitName + "(" + unit->m_strUnitCode + ")\n", m_unitFormat);
        for (const CAuditResult* result : unit->m_results) {
            // Tested on both kinds regardless of the options, so a table with only warnings keeps
            // its title while warnings are hidden.
            if (!result || (result->getErrors().empty() && result->getWarnings().empty()))
                continue;
            append(" ==>" + ResultTitle(m_pDocument, result->getTableID()) + "\n", m_tableFormat);
            const struct {
                bool shown;
                const std::vector<CAuditResult::AuditInfo*>& list;
                const char* countLine;
            } groups[] = {{m_nErrors != 0, result->getErrors(), "  %d条错误:\n"},
                          {m_nWarnings != 0, result->getWarnings(), "  %d条警告:\n"}};
            for (const auto& group : groups) {
                if (!group.shown || group.list.empty())
                    continue;
                append(::Format(group.countLine, static_cast<int>(group.list.size())), m_countFormat);
                for (std::size_t i = 0; i < group.list.size(); ++i) {
                    // Numbers start again at 1 in each group. Odd ones take m_oddFormat and even
                    // ones m_evenFormat, so neighbouring messages differ in colour.
                    const int number = static_cast<int>(i) + 1;
                    append(MessageLines(::Format("   ->%d. ", number), *group.list[i]),
                           number % 2 == 1 ? m_oddFormat : m_evenFormat);
                }
            }
        }
        // With the all-units option off, only the first non-null unit of the list is written,
        // however long the list is.
        if (!m_bAllUnits)
            break;
    }
    // The first lines go into a document of its own, which no layout
    // follows line by line, and are then shown.
    auto* report = new QTextDocument(this);
    // Without undo the document keeps no history of the insertions.
    report->setUndoRedoEnabled(false);
    {
        QTextCursor cursor(report);
        cursor.beginEditBlock();
        // m_nNextPending is left at 0 here, because the complete document is written from the
        // first line again.
        for (std::size_t i = 0; i < m_pending.size() && i < m_nFirstLines; ++i)
            cursor.insertText(m_pending[i].text, *m_pending[i].format);
        cursor.endEditBlock();
    }
    ShowReport(report);
    moveCursor(QTextCursor::Start);
    setUpdatesEnabled(true);
    viewport()->update();
    // With the default of 200, a report of 200 entries ends here, while one of 201 goes on to the
    // timer. An entry can hold two lines, a message and its values.
    if (m_pending.size() <= m_nFirstLines) {
        StopFilling();
        return;
    }
    // The whole report is written again into a document no view lays out,
    // which replaces the first lines once complete.
    m_pComplete = new QTextDocument(this);
    m_pComplete->setUndoRedoEnabled(false);
    m_pFillTimer->start();
}

void CAuditResultTextView::ShowReport(QTextDocument* report)
{
    // The editor frees the document it made itself; a report shown before
    // is this view's.
    QTextDocument* shown = document();
    // Ownership is read before the swap and the old document deleted after it, so the editor never
    // refers to a deleted document.
    const bool own = shown && shown->parent() == this;
    setDocument(report);
    if (own)
        delete shown;
}

void CAuditResultTextView::AppendPending(std::size_t count)
{
    // Nothing is being written, so the shown document is already whole; this lets FinishReport be
    // called at any time.
    if (!m_pComplete)
        return;
    // With 5000 entries and steps of 2000, the ends are 2000, 4000 and 5000. Comparing the
    // remainder avoids a sum that could overflow for a large count.
    const std::size_t end = m_pending.size() - m_nNextPending > count ? m_nNextPending + count : m_pending.size();
    QTextCursor cursor(m_pComplete);
    // A new cursor stands at the start of the document, so each batch has to move to the end
    // first.
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (; m_nNextPending < end; ++m_nNextPending)
        cursor.insertText(m_pending[m_nNextPending].text, *m_pending[m_nNextPending].format);
    cursor.endEditBlock();
    if (m_nNextPending < m_pending.size())
        return;
    // The whole report in place of its first lines, at the same place.
    const int top = verticalScrollBar()->value();
    QTextDocument* complete = m_pComplete;
    // Cleared before StopFilling runs below, which deletes m_pComplete and would otherwise delete
    // the document just shown.
    m_pComplete = nullptr;
    ShowReport(complete);
    verticalScrollBar()->setValue(top);
    StopFilling();
}

// The total count covers whatever is left, so a single call writes the rest and swaps the
// documents.
void CAuditResultTextView::FinishReport() { AppendPending(m_pending.size()); }

// Touches only the waiting lines and the document not yet shown; the visible one stays.
void CAuditResultTextView::StopFilling()
{
    m_pFillTimer->stop();
    delete m_pComplete;
    m_pComplete = nullptr;
    m_pending.clear();
    m_nNextPending = 0;
}

// --- Left view --------------------------------------------------------------------

CAuditResultLeftView::CAuditResultLeftView(QWidget* parent)
    : QWidget(parent), m_pTree(std::make_unique<Report::CUnitTree>(this))
{
    QTreeWidget* tree = m_pTree->GetSafeHwnd();
    tree->setObjectName(QStringLiteral("1025"));
    // The item is null when the tree loses its current item; ShowUnitOfItem then does nothing.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) { ShowUnitOfItem(item); });
}

CAuditResultLeftView::~CAuditResultLeftView()
{
    // The tree's items point at the builder's nodes: the tree goes first.
    m_pTree.reset();
}

void CAuditResultLeftView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tree has no layout, so it is stretched over the whole view by hand.
    m_pTree->GetSafeHwnd()->setGeometry(rect());
}

CUnitAuditResult* CAuditResultLeftView::FindUnit(const std::string& key) const
{
    auto it = m_units.find(key);
    return it == m_units.end() ? nullptr : it->second;
}

void CAuditResultLeftView::SetResults(const std::list<CUnitAuditResult*>& units)
{
    // The items point at nodes of the old builder, so they go before the builder is replaced
    // below.
    m_pTree->GetSafeHwnd()->clear();
    m_list = units;
    m_keys.clear();
    m_units.clear();
    for (CUnitAuditResult* unit : units) {
        m_keys.insert(unit->m_strUnitCode);
        // If two units share a code, the later one is found by key, while m_list still holds both.
        m_units[unit->m_strUnitCode] = unit;
    }
    // Building the tree and clearing its current item would otherwise reach ShowUnitOfItem and
    // write reports; the one report wanted is written at the end.
    const QSignalBlocker quiet(m_pTree->GetSafeHwnd());
    m_pTree->Init(0, nullptr, nullptr);
    m_pBuilder.reset(m_pDocument ? CUnitTreeBuilerFactory(m_pDocument).CreateBuilder(0) : nullptr);
    if (m_pBuilder) {
        // The builder gets the address of the set, so it is a member and stays valid after this
        // method returns.
        m_pBuilder->SetSelUnits(&m_keys);
        m_pBuilder->Build();
        m_pTree->Init(0, m_pBuilder.get(), s_pNewSorter ? s_pNewSorter(m_pDocument) : nullptr);
        m_pTree->BuildTree();
        m_pTree->GetSafeHwnd()->setCurrentItem(nullptr);
    }
    if (m_pTextView)
        m_pTextView->ShowUnits(m_list);
}

void CAuditResultLeftView::ShowUnitOfItem(QTreeWidgetItem* item)
{
    // With the all-units box checked, the plain report stays on screen whatever is selected.
    if (m_allUnits && m_allUnits(m_pOwner))
        return;
    const Report::CNodeTreeCtrl::Node* node = item ? Report::CNodeTreeCtrl::ItemNode(item) : nullptr;
    if (!node || !m_pTextView)
        return;
    // A node may stand for a unit that was not audited. The whole list is passed then, of which
    // ShowUnits writes the first unit while the all-units option is off.
    if (CUnitAuditResult* unit = FindUnit(node->code))
        m_pTextView->ShowUnits({unit});
    else
        m_pTextView->ShowUnits(m_list);
}

// --- Dialog -------------------------------------------------------------------------

CAuditResultDialog::CAuditResultDialog(CDlgAuditResult& request, QWidget* parent)
    : CKeepOpenDialog(parent), m_shownUnits(request.results), m_pDocument(request.document),
      m_pValues(std::make_unique<CAuditCellValues>(request.document))
{
    const Report::AuditResultControls controls = Report::BuildAuditResultControls(*this, m_strScheme);
    m_pAllUnitsBox = controls.allUnits;
    m_pWarningsBox = controls.warnings;
    m_pErrorsBox = controls.errors;
    m_pValuesBox = controls.values;
    m_pOnlyErrorsBox = controls.onlyErrors;
    m_pLeftView = new CAuditResultLeftView(controls.splitter);
    m_pTextView = new CAuditResultTextView(controls.splitter);
    Report::SetAuditResultPanes(controls, m_pLeftView, m_pTextView);

    // clicked is emitted for the user's clicks but not for setChecked, so OnInitDialog can set the
    // boxes without starting a report.
    for (QCheckBox* box : {m_pWarningsBox, m_pErrorsBox, m_pValuesBox})
        QObject::connect(box, &QCheckBox::clicked, this, [this] { RefreshText(); });
    QObject::connect(m_pAllUnitsBox, &QCheckBox::clicked, this, [this] { ShowAllUnits(); });
    QObject::connect(m_pOnlyErrorsBox, &QCheckBox::clicked, this, [this] { OnOnlyErrors(); });
    QObject::connect(controls.exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    QObject::connect(controls.printButton, &QPushButton::clicked, this, [this] { OnPrint(); });
}

CAuditResultDialog::~CAuditResultDialog() = default;

// Brings the members and the text view in line with the boxes but writes no text; the callers do
// that afterwards.
void CAuditResultDialog::ReadControls()
{
    m_nWarnings = m_pWarningsBox->isChecked() ? 1 : 0;
    m_nErrors = m_pErrorsBox->isChecked() ? 1 : 0;
    m_nValues = m_pValuesBox->isChecked() ? 1 : 0;
    m_nOnlyErrors = m_pOnlyErrorsBox->isChecked() ? 1 : 0;
    m_pTextView->SetOptions(m_nErrors, m_nWarnings, m_nValues);
    m_pTextView->SetAllUnits(m_pAllUnitsBox->isChecked());
}

bool CAuditResultDialog::OnInitDialog()
{
    m_pLeftView->SetDocument(m_pDocument);
    m_pLeftView->SetTextView(m_pTextView);
    // The query is a plain function pointer, so the lambda captures nothing and gets the dialog
    // back through the owner argument.
    m_pLeftView->SetAllUnitsQuery([](void* owner) { return static_cast<CAuditResultDialog*>(owner)->m_pAllUnitsBox->isChecked(); },
                                  this);
    m_pTextView->SetDocument(m_pDocument);
    m_pTextView->SetCellValues(m_pValues.get());
    m_nErrors = m_nWarnings = m_nValues = 1;
    m_pErrorsBox->setChecked(true);
    m_pWarningsBox->setChecked(true);
    m_pOnlyErrorsBox->setChecked(m_nOnlyErrors != 0);
    m_pAllUnitsBox->setChecked(false);
    // Reading values puts the current unit aside; refused, no value shows.
    const bool values = m_pValues->Open();
    m_pValuesBox->setChecked(values);
    m_pValuesBox->setEnabled(values);
    m_nValues = values ? 1 : 0;
    m_pTextView->SetOptions(m_nErrors, m_nWarnings, m_nValues);
    // The unfiltered list has to be saved before ApplyNodeFilter, which starts from it each time.
    m_allUnits = m_shownUnits;
    // This reads the boxes back into the members, so they must all be set by now.
    ApplyNodeFilter();
    m_pLeftView->SetResults(m_shownUnits);
    m_plainFormat = AuditReportFormat(200, 0, 0, 0, false);
    return true;
}

void CAuditResultDialog::RefreshText()
{
    ReadControls();
    // With every unit's report asked for, the plain report is the one shown:
    // the coloured one of the selection would be built only to be replaced.
    if (m_pAllUnitsBox->isChecked()) {
        ShowAllUnits();
        return;
    }
    QTreeWidgetItem* item = m_pLeftView->GetTree().GetSafeHwnd()->currentItem();
    if (item) {
        const Report::CNodeTreeCtrl::Node* node = Report::CNodeTreeCtrl::ItemNode(item);
        // A selected node without an audited unit leaves the report as it is.
        if (CUnitAuditResult* unit = node ? m_pLeftView->FindUnit(node->code) : nullptr)
            m_pTextView->ShowUnits({unit});
    } else {
        m_pTextView->ShowUnits(m_shownUnits);
    }
}

void CAuditResultDialog::ApplyNodeFilter()
{
    // Starting from the full list brings hidden units back when the box is unchecked.
    m_shownUnits = m_allUnits;
    ReadControls();
    if (!m_nOnlyErrors)
        return;
    std::set<std::string> keys;
    std::map<std::string, int> counts;
    for (const CUnitAuditResult* unit : m_shownUnits) {
        keys.insert(unit->m_strUnitCode);
        counts[unit->m_strUnitCode] = CountUnitMessages(*unit);
    }
    // Declared after keys, whose address it is given, so it is destroyed first.
    std::unique_ptr<IUnitTreeBuilder> builder(m_pDocument ? CUnitTreeBuilerFactory(m_pDocument).CreateBuilder(0)
                                                           : nullptr);
    if (builder) {
        builder->SetSelUnits(&keys);
        builder->Build();
    }
    std::list<CUnitAuditResult*> kept;
    for (CUnitAuditResult* unit : m_shownUnits) {
        // A unit stays if it or a direct child has a message. If C has 2 messages and its parent P
        // none, P stays; P's own parent, with none either, does not, because only one level is
        // looked at.
        bool keep = counts[unit->m_strUnitCode] >= 1;
        const ITreeNodeBuilder::Node* node = builder && !keep ? builder->GetNode(unit->m_strUnitCode.c_str()) : nullptr;
        if (node)
            for (const ITreeNodeBuilder::Node* child : node->children) {
                // Children that were not audited have no count and do not keep their parent.
                auto count = counts.find(child->code);
                if (count != counts.end() && count->second >= 1)
                    keep = true;
            }
        if (keep)
            kept.push_back(unit);
    }
    m_shownUnits = std::move(kept);
}

void CAuditResultDialog::OnOnlyErrors()
{
    ReadControls();
    ApplyNodeFilter();
    // The tree is rebuilt as well, so the selection is lost and the report starts from the
    // filtered list.
    m_pLeftView->SetResults(m_shownUnits);
}

std::string CAuditResultDialog::FormatCellValues(const std::string& unitKey, const CAuditResult::AuditInfo& info)
{
    // Hidden values add nothing, not even a line end.
    if (!m_nValues)
        return {};
    std::string text;
    for (const auto& cell : info.m_cells)
        if (cell)
            text += m_pValues->Format(unitKey, *cell, "  ");
    return text + "\n";
}

void CAuditResultDialog::ShowAllUnits()
{
    if (!m_pAllUnitsBox->isChecked()) {
        // The options go to the text view first, so the selected unit's coloured report is written
        // with the all-units option already off.
        ReadControls();
        if (QTreeWidgetItem* item = m_pLeftView->GetTree().GetSafeHwnd()->currentItem())
            m_pLeftView->ShowUnitOfItem(item);
        return;
    }
    ReadControls();
    Report::CProgressDlg progress;
    (void)progress.Create(nullptr);
    progress.SetRange(0, static_cast<int>(m_shownUnits.size()));
    (void)progress.SetStep(1);
    // The tables may still hold units from an earlier report, so each is loaded afresh here.
    m_pValues->Reset();
    std::string text;
    int k = 0;
    for (const CUnitAuditResult* unit : m_shownUnits) {
        // Counted before units without messages are skipped, so the number shown is the unit's
        // place in the list.
        ++k;
        progress.SetStatus(::Format("第%d个单位: %s", k, unit->m_strUnitName.c_str()).c_str());
        if (CountUnitMessages(*unit) < 1)
            continue;
        text += unit->m_strUnitName + "(" + unit->m_strUnitCode + ")\n";
        for (const CAuditResult* result : unit->m_results) {
            if (!result || (result->getErrors().empty() && result->getWarnings().empty()))
                continue;
            text += CAuditResultTextView::ResultTitle(m_pDocument, result->getTableID()) + "\n";
            const struct {
                bool shown;
                const std::vector<CAuditResult::AuditInfo*>& list;
                const char* word;
            } groups[] = {{m_nErrors != 0, result->getErrors(), "条错误:"},
                          {m_nWarnings != 0, result->getWarnings(), "条警告:"}};
            for (const auto& group : groups) {
                if (!group.shown || group.list.empty())
                    continue;
                // Three errors give "  3条错误:"; the messages below are numbered from 1 within each
                // group.
                text += ::Format("  %d", static_cast<int>(group.list.size())) + group.word + "\n";
                for (std::size_t i = 0; i < group.list.size(); ++i) {
                    text += ::Format("  ->%d. ", static_cast<int>(i) + 1) + group.list[i]->m_strMsg + "\n";
                    text += std::string(7, ' ') + FormatCellValues(unit->m_strUnitCode, *group.list[i]);
                }
            }
        }
        (void)progress.StepIt();
        text += "\n";
    }
    (void)progress.DestroyWindow();
    m_pTextView->setUpdatesEnabled(false);
    // Must come before the new text: a timer still running would finish the coloured report and
    // put it in place of this one.
    m_pTextView->StopFilling();
    m_pTextView->clear();
    QTextCursor cursor(m_pTextView->document());
    // The plain report goes in as one text in one format, without the queue, so it is complete at
    // once.
    cursor.insertText(AuditReportText(text), m_plainFormat);
    m_pTextView->moveCursor(QTextCursor::Start);
    m_pTextView->setUpdatesEnabled(true);
    m_pTextView->viewport()->update();
}

void CAuditResultDialog::OnExport()
{
    // FinishReport may replace the document, so document() is called only after it.
    m_pTextView->FinishReport();
    (void)Report::SaveAuditReportRtf(*m_pTextView->document());
}

void CAuditResultDialog::OnPrint()
{
    // Printing needs the same order, or only the first lines of a long report would reach the
    // printer.
    m_pTextView->FinishReport();
    (void)Report::PrintAuditReport(*m_pTextView->document());
}

int RunAuditResultDialog(CDlgAuditResult& request)
{
    // The dialog copies the list of results but not the units it points at, so they have to
    // outlive it. Leaving this function destroys the dialog and with it the guard on the current
    // unit.
    CAuditResultDialog dialog(request);
    (void)dialog.OnInitDialog();
    dialog.setWindowState(Qt::WindowMaximized);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace Quarne
