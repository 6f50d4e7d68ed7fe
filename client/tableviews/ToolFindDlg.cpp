/*
 * Runs a modeless text search over the cells of the table that the attached view supplies. Showing
 * the dialog rereads the history file and refills the text box; pressing the find button saves the
 * text, scans from the table's focus cell and, on a match, moves both the view and the table's
 * focus there. That stored focus is the sole search position, so repeated presses walk from match
 * to match. A view has to be set before a press can search; without one the text is just saved.
 */
#include "client/tableviews/ToolFindDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

namespace {

// Counts the earlier texts; the one just searched is written in addition to them.
constexpr std::size_t kFindHistoryKept = 30;

// The comparison that ignores case takes the whole value even when wholeText is off: with
// matchCase off, "abc" finds "xabcx" and "ABC" but not "xABCx".
bool FindCellMatches(const std::string& value, const std::string& text, bool wholeText, bool matchCase)
{
    if (wholeText ? value == text : value.find(text) != std::string::npos)
        return true;
    return !matchCase && Text::EqualsNoCase(value, text);
}

}  // namespace

struct CToolFindDlg::Window {
    // Declared before the widgets because their initialisers pass its address as parent; as their
    // ancestor it also deletes them.
    TableDialog dialog;
    QComboBox* text;
    QCheckBox* whole;
    QCheckBox* matchCase;
    QRadioButton* up;
    QRadioButton* down;
    QPushButton* find;

    Window(QWidget* parent, std::function<void()> onFind)
        : dialog(parent, "342", QStringLiteral("查找单元格文本"), std::move(onFind)),
          text(new QComboBox(&dialog)),
          whole(new QCheckBox(QStringLiteral("全字匹配(&W)"), &dialog)),
          matchCase(new QCheckBox(QStringLiteral("区分大小写(&S)"), &dialog)),
          up(new QRadioButton(QStringLiteral("向上"), &dialog)),
          down(new QRadioButton(QStringLiteral("向下"), &dialog)),
          find(new QPushButton(QStringLiteral("查找下一个(&F)"), &dialog))
    {
        dialog.setModal(false);
        text->setObjectName(QStringLiteral("1271"));
        text->setEditable(true);
        // Otherwise Enter would add the typed text to the list, which is meant to hold what
        // OnInitDialog read from the history.
        text->setInsertPolicy(QComboBox::NoInsert);
        whole->setObjectName(QStringLiteral("1532"));
        matchCase->setObjectName(QStringLiteral("12000"));
        up->setObjectName(QStringLiteral("12001"));
        down->setObjectName(QStringLiteral("12002"));
        find->setObjectName(QStringLiteral("1"));
        find->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        cancel->setObjectName(QStringLiteral("2"));

        auto* textRow = new QHBoxLayout;
        textRow->addWidget(new QLabel(QStringLiteral("查找内容(N)："), &dialog));
        textRow->addWidget(text, 1);
        auto* direction = new QGroupBox(QStringLiteral("方向"), &dialog);
        auto* directions = new QHBoxLayout(direction);
        directions->addWidget(up);
        directions->addWidget(down);
        auto* options = new QHBoxLayout;
        auto* checks = new QVBoxLayout;
        checks->addWidget(whole);
        checks->addWidget(matchCase);
        options->addLayout(checks);
        options->addWidget(direction);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(find);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(textRow);
        layout->addLayout(options);
        layout->addLayout(buttons);

        QObject::connect(find, &QPushButton::clicked, &dialog, [this] { dialog.accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        // An empty text must not be searched: std::string::find reports it in any value, so the
        // very next cell would match.
        QObject::connect(text, &QComboBox::editTextChanged, find,
                         [this](const QString& now) { find->setEnabled(!now.isEmpty()); });
    }
};

// The callback captures this, so the object has to stay at its address; the deleted copy
// operations in the header rule out moves too.
CToolFindDlg::CToolFindDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnFindNext(); })) {}

// Defined here because unique_ptr needs the complete Window to delete it, and the header just
// declares it.
CToolFindDlg::~CToolFindDlg() = default;

QDialog* CToolFindDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

void CToolFindDlg::Show()
{
    // Runs on a dialog already visible too: the direction goes back to down, while the two check
    // boxes keep their state.
    OnInitDialog();
    m_pWindow->dialog.show();
    m_pWindow->dialog.raise();
    m_pWindow->dialog.activateWindow();
}

// An unset or unreadable history file is no error: the history stays empty, the text box is blank
// and the find button is disabled.
bool CToolFindDlg::OnInitDialog()
{
    // Whole lines, CR LF or LF, of GBK text; blank and repeated texts once.
    m_history.clear();
    std::string bytes;
    if (!m_strHistoryFile.empty() && AtomicFile::ReadBytes(m_strHistoryFile, bytes)) {
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            // A last line without a line feed ends with the bytes; start then lies past the size
            // and the loop stops.
            if (end == std::string::npos)
                end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string text = Text::GbkToUtf8(line);
            // The first occurrence stays. SaveHistory writes the newest text first, so a text
            // searched again moves to the front and its older line is dropped here.
            if (!text.empty() && std::find(m_history.begin(), m_history.end(), text) == m_history.end())
                m_history.push_back(text);
        }
    }
    Window& w = *m_pWindow;
    w.text->clear();
    for (const std::string& text : m_history)
        w.text->addItem(QString::fromStdString(text));
    if (!m_history.empty()) {
        w.text->setCurrentIndex(0);
        // With the newest text selected, typing replaces it and the find button repeats it.
        w.text->lineEdit()->selectAll();
    } else {
        w.text->setEditText(QString());
    }
    w.up->setChecked(false);
    w.down->setChecked(true);
    // Set by hand because editTextChanged comes only with a change: a box that was blank and stays
    // blank would leave the button enabled.
    w.find->setEnabled(!w.text->currentText().isEmpty());
    return true;
}

// Writes the new text and then m_history, which is left unchanged. With 31 earlier texts the last
// one falls out. The new text may appear twice in the file until the next reading drops the
// repeat.
void CToolFindDlg::SaveHistory(const std::string& text) const
{
    if (m_strHistoryFile.empty())
        return;
    std::string bytes = Text::Utf8ToGbk(text) + "\r\n";
    std::size_t kept = 0;
    for (const std::string& earlier : m_history) {
        if (kept == kFindHistoryKept)
            break;
        if (earlier.empty())
            continue;
        bytes += Text::Utf8ToGbk(earlier) + "\r\n";
        ++kept;
    }
    // A history that cannot be written does not stop the search.
    static_cast<void>(AtomicFile::SaveBytes(m_strHistoryFile, bytes));
}

// Points hold the column in x and the row in y. found is written only on a match, so a caller must
// look at the result first.
bool CToolFindDlg::FindNextCell(const CTable& table, const std::string& text, bool wholeText, bool matchCase, bool down,
                                CPoint& found)
{
    const int rows = table.GetRowCount();
    const int cols = table.GetColumnCount();
    if (rows <= 0 || cols <= 0)
        return false;
    const int c = table.m_FocusCell.x;
    const int r = table.m_FocusCell.y;
    const CCell* current = table.GetCellPtr(r, c);
    // The columns and rows the current cell covers, so that the way down starts beyond a merged
    // cell; 1 by 1 when there is no cell at the focus.
    const CSize span = current ? current->GetCoveredScale() : CSize(1, 1);
    if (down) {
        // After the current cell; from the last cell on, the first row again.
        int startRow = r;
        int startCol = c + span.cx;
        // With 5 rows and 4 columns and a cell of span 1: row 2, column 1 starts at row 2, column
        // 2; row 2, column 3 gives 3 + 1 == 4 and starts at row 3, column 0; row 4, column 3 also
        // gives 4 + 1 == 5 and starts at row 0. From other cells the scan ends at the last row
        // without wrapping.
        if (c + span.cx == cols) {
            startRow = r + span.cy == rows ? 0 : r + span.cy;
            startCol = 0;
        }
        // Only the start row begins at startCol, later rows at column 0. The max calls keep a
        // negative focus from indexing before the table.
        for (int row = std::max(startRow, 0); row < rows; ++row)
            for (int col = row == startRow ? std::max(startCol, 0) : 0; col < cols; ++col)
                if (FindCellMatches(table.GetCellValue(row, col), text, wholeText, matchCase)) {
                    found = CPoint(col, row);
                    return true;
                }
        return false;
    }
    // Up from the cell left of the current one. (Taken two columns back
    // from the column after the cell, a cell in the last column passed over
    // its left neighbour, a merged cell found itself again, and from the
    // last cell nothing was searched.)
    const int startRow = r;
    const int startCol = c - 1;
    // There is no wrap on the way up. A focus in column 1 makes startCol 0, so the inner loop is
    // skipped and the scan goes on at the last column of the row above.
    for (int row = std::min(startRow, rows - 1); row >= 1; --row)
        for (int col = row == startRow ? std::min(startCol, cols - 1) : cols - 1; col >= 1; --col)
            if (FindCellMatches(table.GetCellValue(row, col), text, wholeText, matchCase)) {
                found = CPoint(col, row);
                return true;
            }
    return false;
}

void CToolFindDlg::OnFindNext()
{
    Window& w = *m_pWindow;
    const std::string text = w.text->currentText().toStdString();
    // Saved before the table is looked up, so a text is remembered even when there is no table or
    // no match.
    SaveHistory(text);
    CTable* table = m_pView ? m_pView->GetFindTable() : nullptr;
    if (!table)
        return;
    CPoint found;
    if (FindNextCell(*table, text, w.whole->isChecked(), w.matchCase->isChecked(), w.down->isChecked(), found)) {
        m_pView->GoToCell(found.y, found.x);
        // The next press starts from this field, so it is set here whatever GoToCell does to it; a
        // stale focus would find the same cell again.
        table->m_FocusCell = found;
        table->m_SelectedRange = table->CellsOfCell(found);
    }
    m_pView->RepaintView();
}

}  // namespace Quarne
