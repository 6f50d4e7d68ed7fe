/*
 * Steps through a table's cells in reading order, forward or back, and moves focus and selection
 * to the next cell whose shown text matches. The dialog turns button clicks into FindDialogNotice
 * messages; OnFindDialogMessage takes the focus cell as the current position and calls Find, which
 * compiles the text once, asks CellMatches cell by cell and hands a hit to SelectMatch. The start,
 * current and last-match positions stay in the object between steps, so a repeated search goes on
 * past the cell it found. Closing the dialog sends a last notice that makes the owner drop its
 * Dialog.
 */
#include "asset/commonlib/grid/FindInTable.h"

#include <cstdlib>
#include <memory>

#include <boost/regex/icu.hpp>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/grid/ShownCellText.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace Tessilon {

// The find-only dialog: its buttons send notices to the owner's handler. The
// window is the parent's child (so it goes with the parent at the latest);
// this holder deletes it when it still exists.
struct FindInTable::Dialog {
    // Turns null by itself when the parent deletes the window first, which Detach and
    // GetFindDialog rely on. The plain widget pointers below are children of the window and die
    // with it.
    QPointer<QDialog> dialog;
    QLineEdit* text;
    QCheckBox* matchCase;
    QCheckBox* wholeWord;
    QRadioButton* up;
    QRadioButton* down;

    Dialog(QWidget* parent, FindInTable* owner) : dialog(new QDialog(parent))
    {
        QDialog* d = dialog;
        text = new QLineEdit(d);
        matchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), d);
        wholeWord = new QCheckBox(QStringLiteral("全字匹配(&W)"), d);
        up = new QRadioButton(QStringLiteral("向上(&U)"), d);
        down = new QRadioButton(QStringLiteral("向下(&D)"), d);
        d->setObjectName(QStringLiteral("FindDialog"));
        d->setWindowTitle(QStringLiteral("查找"));
        // Modeless, so the user can move the focus cell between two steps; the next step then
        // starts from there.
        d->setModal(false);
        text->setObjectName(QStringLiteral("1152"));
        matchCase->setObjectName(QStringLiteral("1041"));
        wholeWord->setObjectName(QStringLiteral("1040"));
        up->setObjectName(QStringLiteral("1056"));
        down->setObjectName(QStringLiteral("1057"));
        down->setChecked(true);
        auto* next = new QPushButton(QStringLiteral("查找下一个"), d);
        next->setObjectName(QStringLiteral("1"));
        next->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("取消"), d);
        cancel->setObjectName(QStringLiteral("2"));
        auto* textRow = new QHBoxLayout;
        // The label's mnemonic leads to the field, and shows underlined.
        auto* label = new QLabel(QStringLiteral("查找内容(&N):"), d);
        label->setBuddy(text);
        textRow->addWidget(label);
        textRow->addWidget(text, 1);
        auto* direction = new QGroupBox(QStringLiteral("方向"), d);
        auto* directions = new QHBoxLayout(direction);
        directions->addWidget(up);
        directions->addWidget(down);
        auto* checks = new QVBoxLayout;
        checks->addWidget(wholeWord);
        checks->addWidget(matchCase);
        auto* options = new QHBoxLayout;
        options->addLayout(checks);
        options->addWidget(direction);
        auto* left = new QVBoxLayout;
        left->addLayout(textRow);
        left->addLayout(options);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(next);
        buttons->addWidget(cancel);
        buttons->addStretch();
        auto* layout = new QHBoxLayout(d);
        layout->addLayout(left, 1);
        layout->addLayout(buttons);
        QObject::connect(next, &QPushButton::clicked, d, [this, owner] { Notify(owner, FindDialogNotice::FR_FINDNEXT); });
        QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
        // Cancel ends in reject, which emits finished, so this one connection reports the end of
        // the dialog for the button and for other ways of closing it.
        QObject::connect(d, &QDialog::finished, d, [this, owner] { Notify(owner, FindDialogNotice::FR_DIALOGTERM); });
    }

    ~Dialog() { Detach(); }

    // Cuts the window loose: no more notices, deleted once its own handling
    // of the moment is over.
    void Detach()
    {
        if (!dialog)
            return;
        QObject::disconnect(dialog, nullptr, nullptr, nullptr);
        dialog->hide();
        // Detach can run inside the window's own finished signal, so deleting the window at once
        // would destroy an object whose code is still on the stack.
        dialog->deleteLater();
        dialog = nullptr;
    }

    // Packs the state of the controls into one notice: a find-next with down and match case on
    // gives 0x8 | 0x1 | 0x4 = 0xD. The notice lives on this stack frame, so the handler may use it
    // only during the call. For FR_DIALOGTERM the owner destroys this Dialog within the call, so
    // no member may be touched after it.
    void Notify(FindInTable* owner, unsigned kind)
    {
        FindDialogNotice notice;
        notice.flags = kind | (down->isChecked() ? FindDialogNotice::FR_DOWN : 0) |
                       (wholeWord->isChecked() ? FindDialogNotice::FR_WHOLEWORD : 0) |
                       (matchCase->isChecked() ? FindDialogNotice::FR_MATCHCASE : 0);
        notice.text = text->text().toStdString();
        owner->OnFindDialogMessage(0, reinterpret_cast<long>(&notice));
    }
};

FindInTable::FindInTable(CTableWnd* window, CTable* table) : m_pWindow(window), m_pTable(table) {}

// Defined here because unique_ptr needs the complete Dialog type to delete it, and the header only
// declares that type.
FindInTable::~FindInTable() = default;

QDialog* FindInTable::GetFindDialog() const
{
    return m_pDialog ? m_pDialog->dialog.data() : nullptr;
}

bool FindInTable::Create()
{
    // An earlier dialog is detached before the new one is built, so one FindInTable has at most
    // one live dialog.
    m_pDialog.reset();
    QWidget* parent = m_pWindow && m_pWindow->GetWindow() ? m_pWindow->GetWindow()->parentWidget() : nullptr;
    m_pDialog = std::make_unique<Dialog>(parent, this);
    if (!m_pDialog->dialog)
        return false;
    m_pDialog->dialog->show();
    if (m_pTable) {
        // The focus cell becomes the start that Find compares the current position with to decide
        // whether the last match still counts.
        m_nStartRow = m_pTable->m_FocusCell.y;
        m_nStartCol = m_pTable->m_FocusCell.x;
    }
    return true;
}

long FindInTable::OnFindDialogMessage(unsigned long, long lParam)
{
    const auto* notice = reinterpret_cast<const FindDialogNotice*>(lParam);
    if (!notice)
        return 0;
    if (notice->flags & FindDialogNotice::FR_DIALOGTERM) {
        // Released once; the window itself goes when its closing is over.
        m_pDialog.reset();
        return 0;
    }
    if (!(notice->flags & FindDialogNotice::FR_FINDNEXT) || !m_pTable)
        return 0;
    // The position is read from the table anew for each step, so a focus cell moved by the user or
    // by SelectMatch is where the search goes on.
    m_nCurRow = m_pTable->m_FocusCell.y;
    m_nCurCol = m_pTable->m_FocusCell.x;
    const int down = (notice->flags & FindDialogNotice::FR_DOWN) ? 1 : 0;
    // On a change of direction the start moves to the current cell. Find then sees the position
    // neither before nor after the start and keeps the last match, so the cell just found is
    // skipped when the search turns round.
    if (down != m_nDown) {
        m_nStartRow = m_nCurRow;
        m_nStartCol = m_nCurCol;
        m_nDown = down;
    }
    const std::string text(Text::Trim(notice->text));
    if (text.empty())
        return 0;
    return Find(text, (notice->flags & FindDialogNotice::FR_MATCHCASE) ? 1 : 0,
                (notice->flags & FindDialogNotice::FR_WHOLEWORD) ? 1 : 0, down);
}

// The expression must point to a boost::u32regex or be null, as the cast below cannot check it. A
// null expression matches nothing, except when both options are on, since that case compares the
// strings and needs no pattern.
bool FindInTable::CellMatches(int row, int col, const std::string& text, const void* expression, bool matchCase,
                              bool wholeWord) const
{
    const CCell* cell = m_pTable->GetCellPtr(row, col);
    if (!cell || !cell->IsEffective())
        return false;
    const std::string value = ShownCellText(*m_pTable, row, col, m_pUnits);
    if (wholeWord && matchCase)
        return value == text;
    // An empty cell is left out here, so a pattern that can match nothing, such as "x*", does not
    // stop at every blank cell.
    if (value.empty() || !expression)
        return false;
    const auto& pattern = *static_cast<const boost::u32regex*>(expression);
    // The matching itself can throw, for instance on text that is not valid UTF-8 or on a pattern
    // that grows too costly; such a cell counts as no match and the search goes on.
    try {
        const auto begin = boost::make_u32regex_iterator(value, pattern);
        // With whole word on, an early match may end too soon while a later one reaches the end,
        // so the matches are tried in turn: "ab" is accepted in "ab-ab" through its second match,
        // but not in "abc".
        for (auto it = begin; it != decltype(begin)(); ++it) {
            if (!wholeWord)
                return true;
            // The match must end at the end of the cell text.
            if (&*(*it)[0].second.base() == value.data() + value.size())
                return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

void FindInTable::SelectMatch(int row, int col)
{
    // The selected area is invalidated twice: here while the table still holds the old range, and
    // below once it holds the new one. Without the first call the old highlight could stay on
    // screen.
    if (m_pWindow)
        m_pWindow->InvalidateSelArea();
    // CPoint takes the column as x and the row as y, the reverse of this method's parameters.
    m_pTable->m_FocusCell = CPoint(col, row);
    m_pTable->m_SelectedRange = m_pTable->CellsOfCell(CPoint(col, row));
    if (m_pWindow) {
        m_pWindow->SetFocusCell(CPoint(col, row));
        m_pWindow->EnsureVisibleByScroll();
        m_pWindow->InvalidateSelArea();
    }
}

int FindInTable::Find(const std::string& text, int matchCase, int wholeWord, int down)
{
    if (!m_pTable)
        return 0;
    // A text that is no expression finds nothing.
    std::unique_ptr<boost::u32regex> expression;
    // Without match case braces are ordinary characters, not counts.
    std::string plain;
    // "a{2}" becomes "a\{2\}" and finds those four characters; with match case on the text goes in
    // unchanged and finds "aa".
    if (!matchCase)
        for (char c : text)
            plain += c == '{' ? std::string("\\{") : c == '}' ? std::string("\\}") : std::string(1, c);
    try {
        expression = std::make_unique<boost::u32regex>(
            matchCase ? boost::make_u32regex(text, boost::regex_constants::perl)
                      : boost::make_u32regex(plain, boost::regex_constants::icase |
                                                       boost::regex_constants::no_char_classes |
                                                       boost::regex_constants::no_intervals |
                                                       boost::regbase::no_bk_refs |
                                                       boost::regex_constants::no_escape_in_lists |
                                                       boost::regbase::no_perl_ex));
    } catch (const std::exception&) {
        // The search still runs without a pattern: with both options on, a text such as "(" finds
        // a cell holding exactly that.
        expression.reset();
    }
    const int lastRow = m_pTable->GetRowCount() - 1;
    const int lastCol = m_pTable->GetColumnCount() - 1;
    const char* endMessage = down ? "已经搜索到表尾" : "已经搜索到表头";
    // Positions compare by row first and then by column, the order in which the loops below visit
    // the cells.
    const bool beforeStart = m_nCurRow < m_nStartRow || (m_nCurRow == m_nStartRow && m_nCurCol < m_nStartCol);
    const bool afterStart = m_nCurRow > m_nStartRow || (m_nCurRow == m_nStartRow && m_nCurCol > m_nStartCol);
    // A position behind the start, seen in the search direction, means the focus was moved back.
    // The last match is forgotten, so that cell can be found again.
    if (down ? beforeStart : afterStart)
        m_nLastRow = m_nLastCol = -1;
    if (down ? m_nCurRow > lastRow : m_nCurRow < 0) {
        MessageBox(endMessage, "", MB_OK);
        return 0;
    }
    const int step = down ? 1 : -1;
    for (int row = m_nCurRow; down ? row <= lastRow : row >= 0; row += step) {
        // Only the first row starts at the current column. Going down from row 2, column 3 of a
        // table with 5 columns, the search visits columns 3 and 4, then row 3 from column 0.
        const int first = row == m_nCurRow ? m_nCurCol : (down ? 0 : lastCol);
        for (int col = first; down ? col <= lastCol : col >= 0; col += step) {
            // The focus still sits on the previous match, where the scan begins; without this skip
            // each step would find the same cell again.
            if (row == m_nLastRow && col == m_nLastCol)
                continue;
            if (!CellMatches(row, col, text, expression.get(), matchCase != 0, wholeWord != 0))
                continue;
            SelectMatch(row, col);
            m_nCurRow = row;
            m_nCurCol = col;
            // A hit in the final cell of the direction is already selected at this point; the end
            // message follows and the result is 0.
            const bool atEnd = down ? (row == lastRow && col == lastCol) : (row == 0 && col == 0);
            if (atEnd) {
                MessageBox(endMessage, "", MB_OK);
                return 0;
            }
            // After a hit in the edge column the position moves on to the next row, for a caller
            // that calls Find again directly. A dialog notice overwrites it with the focus cell.
            if (col == (down ? lastCol : 0)) {
                m_nCurRow = row + step;
                m_nCurCol = down ? 0 : lastCol;
            }
            m_nLastRow = row;
            m_nLastCol = col;
            return 1;
        }
    }
    MessageBox(endMessage, "", MB_OK);
    return 0;
}

}  // namespace Tessilon
