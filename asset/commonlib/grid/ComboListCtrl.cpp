/*
 * Turns a mouse press on a cell into an in-place edit and brings the result back to the cell and
 * the owner. A press goes through HitTestEx to find the cell, asks the owner for choices if the
 * column is a combo one, and opens the edit or the combo over the cell. From then on the focus
 * drives everything: whatever takes it from the control, be it Enter, Esc, a scroll or another
 * widget, leads to Finish and on to OnEndLabelEdit. Both controls are shared statics that carry
 * the row, column and old text of the one cell they serve, so an open edit has to end before a
 * control is set up again.
 */
#include "asset/commonlib/grid/ComboListCtrl.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace Tessilon {

namespace {

// The edit's filter of typed and pasted characters.
class InPlaceEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int row = -1;
    int col = -1;
    bool escaped = false;
    QString validChars;
    QString original;
    QPointer<CComboListCtrl> list;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Must be set before the focus moves: the focus-out event runs Finish, which reads it
            // to choose between the old and the typed text.
            escaped = event->key() == Qt::Key_Escape;
            // Leaving the edit ends it; ended here as well, so that a
            // window without the keyboard focus ends it the same way.
            if (list)
                list->setFocus();
            // Does nothing if the focus change has already hidden the edit.
            Finish();
            return;
        }
        // A paste is taken whole or not at all: with "0123456789" as the valid set, "12a" beeps
        // and inserts nothing.
        if (event->matches(QKeySequence::Paste)) {
            const QString text = QApplication::clipboard()->text();
            // A paste needs clipboard text of valid characters only.
            if (text.isEmpty() || !Accepts(text)) {
                QApplication::beep();
                return;
            }
        } else if (!validChars.isEmpty() && !event->text().isEmpty() && event->text()[0].isPrint() &&
                   !(event->modifiers() & Qt::ControlModifier) && !Accepts(event->text())) {
            QApplication::beep();
            return;
        }
        // Backspace, cursor keys and Ctrl combinations reach this even with a filter, because only
        // printable text typed without Ctrl is tested above.
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        Finish();
    }

public:
    bool Accepts(const QString& text) const
    {
        // An empty set means no limit, not that nothing is valid.
        if (validChars.isEmpty())
            return true;
        return std::all_of(text.begin(), text.end(), [this](QChar c) { return validChars.contains(c); });
    }
    void Finish()
    {
        // Visibility marks an edit as still open, so one edit is reported once although both the
        // key handler and the focus loss call this.
        if (!isVisible())
            return;
        // Hidden before reporting, so GetInPlaceWindow no longer returns this edit while the owner
        // handles the notice.
        hide();
        if (list)
            list->OnEndLabelEdit(row, col, (escaped ? original : this->text()).toStdString());
    }
};

// Ends in the same way as InPlaceEdit, except that its own drop-down may take the focus without
// ending the edit.
class InPlaceCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    int row = -1;
    int col = -1;
    bool escaped = false;
    QString original;
    QPointer<CComboListCtrl> list;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            escaped = event->key() == Qt::Key_Escape;
            if (list)
                list->setFocus();
            Finish();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QComboBox::focusOutEvent(event);
        // The drop-down takes the focus while it is open.
        if (!view()->isVisible())
            Finish();
    }
    // Once the drop-down is closed the list gets the focus; the view is hidden by then, so the
    // focus loss can end the edit.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (list)
            list->setFocus();
    }

public:
    void Finish()
    {
        if (!isVisible())
            return;
        hide();
        if (list)
            list->OnEndLabelEdit(row, col, (escaped ? original : currentText()).toStdString());
    }
};

// The QPointer turns null when the control is destroyed along with the viewport it sits in, and
// the next edit then creates a new one.
QPointer<InPlaceEdit>& InPlaceEditInstance()
{
    static QPointer<InPlaceEdit> edit;
    return edit;
}

QPointer<InPlaceCombo>& InPlaceComboInstance()
{
    static QPointer<InPlaceCombo> combo;
    return combo;
}

}  // namespace

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own item editor stays shut; editing starts in mousePressEvent instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns narrow down as the list control's did.
    header()->setMinimumSectionSize(1);
}

// Deleting a null pointer does nothing, and the shared QPointers clear themselves, so another list
// can create new controls afterwards.
CComboListCtrl::~CComboListCtrl()
{
    // The in-place controls go with the list, as their windows do.
    delete InPlaceEditInstance().data();
    delete InPlaceComboInstance().data();
}

// A hidden control is kept for reuse and doesn't count as open. Being static, this also finds a
// control that is open on another list.
QWidget* CComboListCtrl::GetInPlaceWindow()
{
    if (InPlaceEdit* edit = InPlaceEditInstance(); edit && edit->isVisible())
        return edit;
    if (InPlaceCombo* combo = InPlaceComboInstance(); combo && combo->isVisible())
        return combo;
    return nullptr;
}

// Keeps each column at most once: enabling it twice adds nothing, and disabling an absent one is
// ignored.
void CComboListCtrl::SetComboColumns(int column, bool enable)
{
    const auto found = std::find(m_comboColumns.begin(), m_comboColumns.end(), column);
    if (enable && found == m_comboColumns.end())
        m_comboColumns.push_back(column);
    else if (!enable && found != m_comboColumns.end())
        m_comboColumns.erase(found);
}

void CComboListCtrl::SetReadOnlyColumns(int column, bool enable)
{
    const auto found = std::find(m_readOnlyColumns.begin(), m_readOnlyColumns.end(), column);
    if (enable && found == m_readOnlyColumns.end())
        m_readOnlyColumns.push_back(column);
    else if (!enable && found != m_readOnlyColumns.end())
        m_readOnlyColumns.erase(found);
}

// Switching the bar off only hides it; ScrollToView still scrolls through its value.
void CComboListCtrl::EnableHScroll(bool on)
{
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CComboListCtrl::EnableVScroll(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool CComboListCtrl::IsCombo(int col) const
{
    return std::find(m_comboColumns.begin(), m_comboColumns.end(), col) != m_comboColumns.end();
}

bool CComboListCtrl::IsReadOnly(int col) const
{
    return std::find(m_readOnlyColumns.begin(), m_readOnlyColumns.end(), col) != m_readOnlyColumns.end();
}

// Rows are top-level items. On failure the outputs stay untouched, and either pointer may be null.
bool CComboListCtrl::HitTestEx(const QPoint& point, int* row, int* col) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return false;
    // The header maps the x position, so scrolled and reordered columns still give the right
    // logical index; past the last column it is negative.
    const int logical = header()->logicalIndexAt(point.x());
    if (logical < 0)
        return false;
    if (row)
        *row = indexOfTopLevelItem(item);
    if (col)
        *col = logical;
    return true;
}

// Scrolls just far enough to show the column, then puts its place into the rectangle. In a
// viewport 300 wide, a column at 250 with width 100 ends at 350, so the bar moves by 50 and the
// column starts at 200; one at -40 moves the bar back by 40.
void CComboListCtrl::ScrollToView(int col, QRect& rect)
{
    QScrollBar* bar = horizontalScrollBar();
    const int x = header()->sectionViewportPosition(col);
    const int width = header()->sectionSize(col);
    const int client = viewport()->width();
    int amount = 0;
    if (x < 0 || x > client)
        amount = x;
    else if (x + width > client)
        amount = x + width - client;
    if (amount)
        bar->setValue(bar->value() + amount);
    // Asked again after scrolling, since the bar keeps its value within its range and may have
    // moved by less than the amount.
    rect.setLeft(header()->sectionViewportPosition(col));
    rect.setWidth(width);
}

// Top and height come from the row, left and width from the column. The result is in viewport
// coordinates, as the in-place controls are children of the viewport.
QRect CComboListCtrl::CalculateCellRect(int col, int row)
{
    QRect rect = visualItemRect(topLevelItem(row));
    rect.setRight(std::min(rect.right(), viewport()->width() - 1));
    ScrollToView(col, rect);
    return rect;
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    int col = -1;
    // A press off the cells selects nothing.
    if (!HitTestEx(event->position().toPoint(), &row, &col))
        return;
    QTreeWidgetItem* item = topLevelItem(row);
    QTreeWidget::mousePressEvent(event);
    // With Shift or Ctrl the press only changes the selection.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    // The press has made the row current and focused.
    if (!item || currentItem() != item || !m_bEditLabels)
        return;
    const std::string text = item->text(col).toStdString();
    if (IsCombo(col)) {
        // The owner fills this local vector through the pointer during the call, so the pointer is
        // good only until OnChildNotify returns.
        std::vector<std::string> choices;
        ComboListChoices notice;
        notice.hdr.from = this;
        notice.hdr.idFrom = objectName().toUInt();
        notice.hdr.code = WM_COMBOLIST_GETCHOICES;
        notice.column = col;
        notice.choices = &choices;
        if (CommandHook* owner = FindCommandHook(this))
            owner->OnChildNotify(notice.hdr, &notice);
        // Index -1 makes the cell's text the one that Esc restores; the matching entry is selected
        // afterwards.
        if (QWidget* combo = ShowInPlaceList(row, col, choices, text, -1)) {
            auto* box = static_cast<QComboBox*>(combo);
            box->setCurrentIndex(box->findText(QString::fromStdString(text)));
        }
    } else if (!IsReadOnly(col)) {
        ShowInPlaceEdit(row, col, text);
    }
}

// Opens nothing for a missing row, a column out of range or one narrower than 10 pixels.
QWidget* CComboListCtrl::ShowInPlaceList(int row, int col, const std::vector<std::string>& choices,
                                         const std::string& text, int index)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || col < 0 || col >= columnCount() || header()->sectionSize(col) < 10)
        return nullptr;
    scrollToItem(item);
    // Done before the control gets its new row and column: scrolling here can end an edit still
    // open, which must report its own cell.
    QRect rect = CalculateCellRect(col, row);
    QPointer<InPlaceCombo>& combo = InPlaceComboInstance();
    if (!combo)
        combo = new InPlaceCombo(viewport());
    // The control may last have served another list, so it moves to this viewport.
    combo->setParent(viewport());
    combo->list = this;
    combo->row = row;
    combo->col = col;
    combo->escaped = false;
    combo->clear();
    for (const std::string& choice : choices)
        combo->addItem(QString::fromStdString(choice));
    // The list shows min(n, 10) + 1 rows.
    combo->setMaxVisibleItems(static_cast<int>(std::min<std::size_t>(choices.size(), 10)) + 1);
    // An index within the choices decides the text for Esc; any other index falls back to the
    // given text.
    combo->original = index >= 0 && index < static_cast<int>(choices.size())
                          ? QString::fromStdString(choices[static_cast<std::size_t>(index)])
                          : QString::fromStdString(text);
    combo->setCurrentIndex(index);
    combo->setFont(font());
    combo->setGeometry(rect);
    combo->show();
    combo->setFocus();
    return combo;
}

QWidget* CComboListCtrl::ShowInPlaceEdit(int row, int col, const std::string& text)
{
    QRect rect = CalculateCellRect(col, row);
    QPointer<InPlaceEdit>& edit = InPlaceEditInstance();
    if (!edit)
        edit = new InPlaceEdit(viewport());
    edit->setParent(viewport());
    edit->list = this;
    edit->row = row;
    edit->col = col;
    edit->escaped = false;
    // Copied when the edit opens, so a later change of the valid characters applies from the next
    // edit. Text already in the cell is not checked.
    edit->validChars = QString::fromStdString(m_strValidChars);
    edit->original = QString::fromStdString(text);
    edit->setFont(font());
    edit->setGeometry(rect);
    edit->setText(edit->original);
    edit->show();
    edit->setFocus();
    edit->selectAll();
    return edit;
}

// Called after Esc too, with the old text, so the notice doesn't by itself mean a change. The cell
// is written first, and the owner finds the new text in the list; if the row is gone, only the
// notice goes out.
void CComboListCtrl::OnEndLabelEdit(int row, int col, const std::string& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(col, QString::fromStdString(text));
    ComboListEndEdit notice;
    notice.hdr.from = this;
    notice.hdr.idFrom = objectName().toUInt();
    notice.hdr.code = WM_COMBOLIST_ENDEDIT;
    notice.row = row;
    notice.column = col;
    notice.text = text;
    if (CommandHook* owner = FindCommandHook(this))
        owner->OnChildNotify(notice.hdr, &notice);
}

void CComboListCtrl::scrollContentsBy(int dx, int dy)
{
    // Scrolling closes an open in-place control first.
    if (GetInPlaceWindow())
        setFocus();
    QTreeWidget::scrollContentsBy(dx, dy);
}

}  // namespace Tessilon
