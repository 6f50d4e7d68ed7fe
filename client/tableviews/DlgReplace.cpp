/*
 * Searches a table cell by cell from its focus cell and rewrites text in the cells it stops at.
 * The button handlers first copy the widgets into the public members, and the work then runs on
 * those members alone. The focus cell is the shared state: FindNext moves it to the match,
 * ReplaceInFocus edits whatever cell it is on, and the next search starts behind it. The table is
 * asked from the target view for each operation, so without a view or a table nothing is searched
 * or replaced.
 */
#include "client/tableviews/DlgReplace.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "client/tableviews/ToolFindDlg.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Quarne {

struct CDlgReplace::Window {
    TableDialog dialog;
    QComboBox* find;
    QComboBox* replace;
    QCheckBox* whole;

    Window(QWidget* parent, std::function<void()> onFind)
        : dialog(parent, "365", QStringLiteral("替换"), std::move(onFind)),
          find(new QComboBox(&dialog)),
          replace(new QComboBox(&dialog)),
          whole(new QCheckBox(QStringLiteral("匹配整个字符串(&Y)"), &dialog))
    {
        dialog.setModal(false);
        find->setObjectName(QStringLiteral("1297"));
        find->setEditable(true);
        // Remember adds the entries itself; the combo's own insertion on Enter would bypass the
        // history vectors.
        find->setInsertPolicy(QComboBox::NoInsert);
        replace->setObjectName(QStringLiteral("1005"));
        replace->setEditable(true);
        replace->setInsertPolicy(QComboBox::NoInsert);
        whole->setObjectName(QStringLiteral("1301"));
        auto* group = new QGroupBox(QStringLiteral("从当前光标所在的单元格:"), &dialog);
        auto* grid = new QGridLayout(group);
        // The labels' mnemonics lead to their fields, and show underlined.
        auto* findLabel = new QLabel(QStringLiteral("查找内容(&N)："), group);
        findLabel->setBuddy(find);
        auto* replaceLabel = new QLabel(QStringLiteral("替换值(&I)："), group);
        replaceLabel->setBuddy(replace);
        grid->addWidget(findLabel, 0, 0);
        grid->addWidget(find, 0, 1);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(replace, 1, 1);
        grid->addWidget(whole, 2, 0, 1, 2);
        auto* buttons = new QVBoxLayout;
        const struct {
            const char* id;
            const char* text;
        } commands[] = {{"1305", "查找下一个(&F)"}, {"2", "关闭"}, {"1303", "替换(&R)"}, {"1304", "全部替换(&A)"}};
        for (const auto& command : commands) {
            auto* button = new QPushButton(QString::fromUtf8(command.text), &dialog);
            button->setObjectName(QString::fromLatin1(command.id));
            buttons->addWidget(button);
        }
        buttons->addStretch();
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(group, 1);
        layout->addLayout(buttons);
        auto* findButton = dialog.findChild<QPushButton*>(QStringLiteral("1305"));
        findButton->setDefault(true);
        QObject::connect(findButton, &QPushButton::clicked, &dialog, [this] { dialog.accept(); });
        QObject::connect(dialog.findChild<QPushButton*>(QStringLiteral("2")), &QPushButton::clicked, &dialog,
                         &QDialog::reject);
    }
};

// The search callback goes through the dialog, while the two replace buttons are connected here
// because their handlers are members of this class, which Window does not know.
CDlgReplace::CDlgReplace(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnFindNext(); }))
{
    QDialog& d = m_pWindow->dialog;
    QObject::connect(d.findChild<QPushButton*>(QStringLiteral("1303")), &QPushButton::clicked, &d,
                     [this] { OnReplace(); });
    QObject::connect(d.findChild<QPushButton*>(QStringLiteral("1304")), &QPushButton::clicked, &d,
                     [this] { OnReplaceAll(); });
}

CDlgReplace::~CDlgReplace() = default;

QDialog* CDlgReplace::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

void CDlgReplace::Show()
{
    m_pWindow->dialog.show();
    m_pWindow->dialog.raise();
}

// Must run before anything reads m_strFind, m_strReplace or m_nWholeCell, as edits in the widgets
// do not reach these members by themselves.
void CDlgReplace::TakeValues()
{
    m_strFind = m_pWindow->find->currentText().toStdString();
    m_strReplace = m_pWindow->replace->currentText().toStdString();
    m_nWholeCell = m_pWindow->whole->isChecked() ? 1 : 0;
}

void CDlgReplace::Remember()
{
    const auto keep = [](std::vector<std::string>& history, QComboBox* combo, const std::string& text) {
        // A text already in the history is not added again, so vector and combo list hold each
        // text once. An empty replacement is kept like any other text.
        if (std::find(history.begin(), history.end(), text) != history.end())
            return;
        history.push_back(text);
        const QString shown = combo->currentText();
        combo->addItem(QString::fromStdString(text));
        // Adding the first item to an empty combo makes it current and puts its text into the edit
        // field, so the text shown before is put back.
        combo->setEditText(shown);
    };
    keep(m_findHistory, m_pWindow->find, m_strFind);
    keep(m_replaceHistory, m_pWindow->replace, m_strReplace);
}

bool CDlgReplace::FindAfterFocus(const CTable& table, const std::string& text, bool wholeCell, CPoint& found)
{
    const int rows = table.GetRowCount();
    const int cols = table.GetColumnCount();
    const CPoint focus = table.m_FocusCell;
    const CCell* cell = table.GetCellPtr(focus.y, focus.x);
    // The search has to start behind the whole focus cell, merged area included; a missing cell
    // counts as one by one.
    const CSize span = cell ? cell->GetCoveredScale() : CSize(1, 1);
    int row = focus.y;
    int col = focus.x + span.cx;
    // Example with 5 columns: focus in column 3 of row 2 with a span of 2 by 1 gives column 5,
    // which is past the end, so the search starts at row 3, column 0.
    if (col >= cols) {
        row = focus.y + span.cy;
        col = 0;
    }
    // Only the first row starts at the computed column; the reset to 0 applies to the rows after
    // it. There is no wrap to the top once the last row is done.
    for (; row < rows; ++row, col = 0)
        for (; col < cols; ++col) {
            const std::string value = table.GetCellValue(row, col);
            if (wholeCell ? value == text : value.find(text) != std::string::npos) {
                found = CPoint(col, row);
                return true;
            }
        }
    return false;
}

int CDlgReplace::ReplaceAll(std::string& value, const std::string& find, const std::string& replace)
{
    // An empty text matches at every position, so the loop below would never end.
    if (find.empty())
        return 0;
    int count = 0;
    // The search resumes behind the inserted text, so a replacement that holds the find text is
    // not replaced again: "aba" with "a" to "aa" becomes "aabaa" and counts 2.
    for (std::size_t at = value.find(find); at != std::string::npos; at = value.find(find, at + replace.size())) {
        value.replace(at, find.size(), replace);
        ++count;
    }
    return count;
}

bool CDlgReplace::FindNext()
{
    CTable* table = m_pTarget ? m_pTarget->GetFindTable() : nullptr;
    if (!table)
        return false;
    CPoint found;
    if (!FindAfterFocus(*table, m_strFind, m_nWholeCell != 0, found))
        return false;
    // Points hold the column in x and the row in y, while GoToCell takes the row first. Focus and
    // selection change only on a match, so a failed search leaves them where they were.
    m_pTarget->GoToCell(found.y, found.x);
    table->m_FocusCell = found;
    table->m_SelectedRange = table->CellsOfCell(found);
    return true;
}

bool CDlgReplace::ReplaceInFocus()
{
    CTable* table = m_pTarget ? m_pTarget->GetFindTable() : nullptr;
    if (!table)
        return false;
    const CPoint focus = table->m_FocusCell;
    std::string value = table->GetCellValue(focus.y, focus.x);
    const CCell* cell = table->GetCellPtr(focus.y, focus.x);
    // The replacement is made on a copy of the text; the table is written only when something
    // changed and the cell is both stored and effective.
    if (ReplaceAll(value, m_strFind, m_strReplace) == 0 || !cell || !cell->IsStore() || !cell->IsEffective())
        return false;
    table->SetCellValue(focus.y, focus.x, value.c_str());
    return true;
}

void CDlgReplace::OnFindNext()
{
    TakeValues();
    if (m_strFind.empty())
        return;
    FindNext();
    // The repaint runs also when no match was found.
    if (m_pTarget)
        m_pTarget->RepaintView();
    Remember();
}

void CDlgReplace::OnReplace()
{
    TakeValues();
    if (m_strFind.empty() || !m_pTarget)
        return;
    if (m_pTarget->IsReadOnly()) {
        QApplication::beep();
        MessageBox("当前表处于只读状态，不能替换", "", MB_OK);
        return;
    }
    // The current focus cell is handled first and the search then moves on. If the focus cell does
    // not hold the text, the click only goes to the next match.
    ReplaceInFocus();
    OnFindNext();
}

void CDlgReplace::OnReplaceAll()
{
    TakeValues();
    CTable* table = m_pTarget ? m_pTarget->GetFindTable() : nullptr;
    if (m_strFind.empty() || !table)
        return;
    if (m_pTarget->IsReadOnly()) {
        QApplication::beep();
        MessageBox("当前表处于只读状态，不能替换", "", MB_OK);
        return;
    }
    // FindNext looks only behind the focus cell, so the first cell is made the focus and the loop
    // replaces there before its first search.
    table->m_FocusCell = CPoint(0, 0);
    table->m_SelectedRange = table->CellsOfCell(CPoint(0, 0));
    // Each step moves past the focus cell, so the walk ends at the last
    // match whatever the replacement holds.
    do
        ReplaceInFocus();
    while (FindNext());
    m_pTarget->RepaintView();
    Remember();
}

}  // namespace Quarne
