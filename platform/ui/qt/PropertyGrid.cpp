/*
 * Keeps each property as a PropertyGridItem beside a QTreeWidgetItem row that points back to it,
 * and edits it through a delegate. The delegate finds the item from the row, builds an editor for
 * its kind and, on commit, hands the text to ChangeByUser, which stores it, redraws the row and
 * calls the grid's onValueChanged. Font and colour dialogs write into the item themselves and use
 * ChangeByUser just to notify. Value setters called from code end in Refresh and notify nobody.
 * The item holds the value; the row's text is a copy for display.
 */
#include "platform/ui/qt/PropertyGrid.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>

#include <cmath>

namespace {

// A COLORREF has red in its low byte, then green, then blue: 0x00F8E4D8 gives red 216, green 228,
// blue 248.
QColor ToQColor(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Packs the channels in the order ToQColor unpacks them; alpha is dropped and the top byte stays
// 0.
COLORREF FromQColor(const QColor& colour)
{
    return static_cast<COLORREF>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

// The item of a row, kept in the row's value column.
constexpr int kItemRole = Qt::UserRole + 1;

// Takes an index of either column, since the pointer is stored in column 0. Null for an invalid
// index or a row without the pointer, so callers test the result.
PropertyGridItem* ItemOf(const QModelIndex& index)
{
    return static_cast<PropertyGridItem*>(index.siblingAtColumn(0).data(kItemRole).value<void*>());
}

// A number whose arrows step it by one and hand each step on at once, as
// the grid's up-down control did; typed digits count when editing ends.
class StepSpinBox : public QSpinBox {
public:
    StepSpinBox(QWidget* parent) : QSpinBox(parent) { setRange(-1000000, 1000000); }
    void stepBy(int steps) override
    {
        // The base class changes the number first, so the commit reads the new one. A step that
        // leaves the number as stored is silent, because setModelData compares the two.
        QSpinBox::stepBy(steps);
        if (m_commit)
            m_commit();
    }
    void SetCommit(std::function<void()> commit) { m_commit = std::move(commit); }

private:
    std::function<void()> m_commit;
};

// The value text of a decimal item: two decimals of a plain decimal number
// (sign, digits, an optional point and digits); null for anything else.
QString DecimalText(const QString& typed)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!plain.match(typed).hasMatch())
        return {};
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {};
    // ".5" becomes "0.50" and "5." becomes "5.00".
    return QString::asprintf("%0.2f", value);
}

// A text with a drop-down button; the button hands the item to the grid.
class TreeEditor : public QWidget {
public:
    TreeEditor(QWidget* parent, PropertyGrid* grid, PropertyGridItem* item)
        : QWidget(parent), m_pLine(new QLineEdit(this))
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_pLine, 1);
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("dropdown"));
        button->setArrowType(Qt::DownArrow);
        layout->addWidget(button);
        // Focus the view gives to the editor goes on to the line, so the user can type at once.
        setFocusProxy(m_pLine);
        // ResetContent may delete the item while the editor still exists; the guarded pointer then
        // turns null and a press does nothing.
        QPointer<PropertyGridItem> guarded(item);
        connect(button, &QToolButton::clicked, this, [grid, guarded] {
            if (guarded && grid->onButton)
                grid->onButton(*guarded);
        });
    }
    QLineEdit* Line() const { return m_pLine; }

private:
    QLineEdit* m_pLine;
};

// Its parent must be the PropertyGrid, as createEditor casts parent() to it. An editor's kind of
// widget, not the item's kind, decides in setModelData how its value is read, so a new editor
// needs a branch there.
class PropertyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PropertyGridItem* item = ItemOf(index);
        // The editable flag belongs to the whole row, so the caption column has to be refused
        // here.
        if (!item || item->IsReadOnly() || index.column() != 1)
            return nullptr;
        switch (item->GetKind()) {
        case PropertyGridItem::List:
        case PropertyGridItem::Bool: {
            auto* box = new QComboBox(parent);
            // The two texts must stay the ones GetBool compares with and SetBool stores.
            box->addItems(item->GetKind() == PropertyGridItem::Bool
                              ? QStringList{QStringLiteral("真"), QStringLiteral("假")}
                              : item->GetChoices());
            box->setCurrentText(item->GetValue());
            // Commits at the pick instead of waiting for the editor to close; the later commit
            // finds the same text and is ignored. The cast is needed because createEditor is const
            // and the signal is not.
            connect(box, &QComboBox::activated, box, [this, box] {
                emit const_cast<PropertyDelegate*>(this)->commitData(box);
            });
            return box;
        }
        case PropertyGridItem::Text:
        case PropertyGridItem::Decimal:
            return new QLineEdit(parent);
        case PropertyGridItem::Date: {
            auto* date = new QDateEdit(parent);
            date->setCalendarPopup(true);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            // A value that is no such date, like an empty one or "2026-02-30", opens on today.
            const QDate shown = QDate::fromString(item->GetValue(), QStringLiteral("yyyy-MM-dd"));
            date->setDate(shown.isValid() ? shown : QDate::currentDate());
            return date;
        }
        case PropertyGridItem::Tree:
            return new TreeEditor(parent, static_cast<PropertyGrid*>(this->parent()), item);
        case PropertyGridItem::Number: {
            auto* spin = new StepSpinBox(parent);
            spin->setValue(item->GetNumber());
            spin->SetCommit([this, spin] { emit const_cast<PropertyDelegate*>(this)->commitData(spin); });
            return spin;
        }
        case PropertyGridItem::Font:
        case PropertyGridItem::Colour: {
            // The button is the whole editor. Its dialogs write to the item directly, and
            // setModelData passes over it.
            auto* button = new QToolButton(parent);
            button->setText(QStringLiteral("..."));
            connect(button, &QToolButton::clicked, button, [item] {
                if (item->GetKind() == PropertyGridItem::Colour) {
                    const QColor chosen = QColorDialog::getColor(ToQColor(item->GetColour()));
                    // A cancelled dialog returns an invalid colour, and the item stays as it was.
                    if (chosen.isValid()) {
                        item->SetColour(FromQColor(chosen));
                        item->ChangeByUser(item->GetValue());
                    }
                    return;
                }
                bool ok = false;
                QFont current(QString::fromStdString(item->GetFont().lfFaceName));
                // The sign of lfHeight tells the kind of height, not the size, so it is dropped;
                // Qt accepts no pixel size below 1.
                current.setPixelSize(std::max(1, std::abs(item->GetFont().lfHeight)));
                const QFont chosen = QFontDialog::getFont(&ok, current);
                if (!ok)
                    return;
                // Starting from the item's font keeps any field that is not set below.
                LogFont font = item->GetFont();
                font.lfFaceName = chosen.family().toStdString();
                // Stored negative, as a character height in pixels. A font chosen in points has
                // pixelSize -1 and is converted at 96 dots per inch: 9 points give 9 * 96 / 72 =
                // 12, stored as -12.
                font.lfHeight = -(chosen.pixelSize() > 0 ? chosen.pixelSize()
                                                        : static_cast<int>(chosen.pointSizeF() * 96 / 72 + 0.5));
                // Weights are reduced to two, 700 for bold and 400 for normal.
                font.lfWeight = chosen.bold() ? 700 : 400;
                font.lfItalic = chosen.italic();
                font.lfUnderline = chosen.underline();
                font.lfStrikeOut = chosen.strikeOut();
                item->SetFont(font);
                item->ChangeByUser(item->GetValue());
            });
            return button;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    // Fills the editors that hold a line of text; the box, date and number editors got their value
    // in createEditor.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        PropertyGridItem* item = ItemOf(index);
        if (auto* line = dynamic_cast<QLineEdit*>(editor); line && item)
            line->setText(item->GetValue());
        else if (auto* tree = dynamic_cast<TreeEditor*>(editor); tree && item)
            tree->Line()->setText(item->GetValue());
    }

    // Writes to the item rather than to the model; the item's Refresh then updates the row.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        PropertyGridItem* item = ItemOf(index);
        if (!item)
            return;
        QString value;
        if (auto* box = dynamic_cast<QComboBox*>(editor))
            value = box->currentText();
        else if (auto* date = dynamic_cast<QDateEdit*>(editor))
            value = date->date().toString(QStringLiteral("yyyy-MM-dd"));
        else if (auto* tree = dynamic_cast<TreeEditor*>(editor))
            value = tree->Line()->text();
        else if (auto* line = dynamic_cast<QLineEdit*>(editor))
            value = line->text();
        else if (auto* spin = dynamic_cast<QSpinBox*>(editor))
            value = QString::number(spin->value());
        else
            return;
        // A typed "3" is stored as "3.00". Refused text returns before the item is touched, so the
        // previous value stays.
        if (item->GetKind() == PropertyGridItem::Decimal) {
            value = DecimalText(value);
            if (value.isNull())
                return;
        }
        // Editors commit on closing too; the comparison keeps an untouched value from being
        // reported as a change.
        if (value != item->GetValue())
            item->ChangeByUser(value);
    }
};

}  // namespace

// The grid owns the item as its QObject parent. The row belongs to no tree until AddCategory or
// AddItem inserts it.
PropertyGridItem::PropertyGridItem(PropertyGrid* grid, PropertyGridItem* parent, int id, Kind kind,
                                   const QString& caption)
    : QObject(grid), m_grid(grid), m_parentItem(parent), m_id(id), m_kind(kind)
{
    setObjectName(kind == Category ? caption : QString::number(id));
    m_row = new QTreeWidgetItem(QStringList{caption, QString()});
    // ItemOf casts this back from void*, so it must be stored as exactly a PropertyGridItem
    // pointer.
    m_row->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(this)));
    if (kind == Category || kind == Group)
        m_readOnly = kind == Group;
    if (kind == Category) {
        QFont font = m_row->font(0);
        font.setBold(true);
        m_row->setFont(0, font);
        m_row->setFirstColumnSpanned(true);
    }
    // Not editable yet: Refresh adds that flag where it applies, and for a category it returns
    // before doing so.
    m_row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

QString PropertyGridItem::GetCaption() const
{
    return m_row->text(0);
}

void PropertyGridItem::SetValue(const QString& value)
{
    m_value = value;
    Refresh();
}

// A Colour item also gets its text, 0x0000FF giving "RGB(255, 0, 0)"; a Font item keeps its text
// and changes its swatch alone.
void PropertyGridItem::SetColour(COLORREF colour)
{
    m_colour = colour;
    if (m_kind == Colour)
        m_value = QStringLiteral("RGB(%1, %2, %3)").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF);
    Refresh();
}

// The shown text is face name and height, such as "Sans, -12"; the colour is kept apart in
// m_colour.
void PropertyGridItem::SetFont(const LogFont& font)
{
    m_font = font;
    m_value = QStringLiteral("%1, %2").arg(QString::fromStdString(font.lfFaceName)).arg(font.lfHeight);
    Refresh();
}

// Clearing the flag does not make a group editable, as Refresh tests the kind too.
void PropertyGridItem::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Refresh();
}

void PropertyGridItem::SetDescription(const QString& text)
{
    m_description = text;
    m_row->setToolTip(0, text);
    m_row->setToolTip(1, text);
}

// For font and colour the passed text is ignored, so SetFont or SetColour must have run before.
// The value is in place before Notify, so the callback can read it from the item.
void PropertyGridItem::ChangeByUser(const QString& value)
{
    if (m_kind != Font && m_kind != Colour)
        SetValue(value);
    m_grid->Notify(*this);
}

void PropertyGridItem::Refresh()
{
    if (m_kind == Category)
        return;
    m_row->setText(1, m_value);
    const bool editable = !m_readOnly && m_kind != Group;
    // Without ItemIsEditable the view opens no editor, whatever the edit trigger.
    m_row->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    const QColor text = editable ? m_grid->palette().color(QPalette::Text)
                                 : m_grid->palette().color(QPalette::Disabled, QPalette::Text);
    m_row->setForeground(1, text);
    if (m_kind == Colour || m_kind == Font) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(m_colour));
        m_row->setIcon(1, QIcon(swatch));
    }
}

PropertyGrid::PropertyGrid(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setAlternatingRowColors(false);
    setUniformRowHeights(true);
    // The grid as parent both owns the delegate and serves it in createEditor.
    setItemDelegate(new PropertyDelegate(this));
    // Selecting or clicking a value is enough to open its editor; the row flags hold back the
    // read-only ones.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// The items are QObject children of the grid and the rows belong to QTreeWidget, so both go with
// the base classes.
PropertyGrid::~PropertyGrid() = default;

PropertyGridItem* PropertyGrid::AddCategory(const QString& caption)
{
    auto* item = new PropertyGridItem(this, nullptr, 0, PropertyGridItem::Category, caption);
    addTopLevelItem(item->m_row);
    // The row must already be in the tree, since setExpanded has no effect without a view.
    item->m_row->setExpanded(true);
    PaintCategory(*item);
    m_categories.push_back(item);
    return item;
}

// The parent must not be null. The value is stored as given, without a notification, so it must
// already have the form of its kind: "真", "2026-12-18", "1.50".
PropertyGridItem* PropertyGrid::AddItem(PropertyGridItem* parent, int id, PropertyGridItem::Kind kind,
                                        const QString& caption, const QString& value)
{
    auto* item = new PropertyGridItem(this, parent, id, kind, caption);
    parent->m_row->addChild(item->m_row);
    parent->m_row->setExpanded(true);
    parent->m_children.push_back(item);
    item->m_value = value;
    item->Refresh();
    return item;
}

// Walks the tree depth first with a stack. Children are pushed in reverse so that the first one is
// popped first, which makes the topmost row win when an ID occurs twice. Categories are passed
// over but their children searched.
PropertyGridItem* PropertyGrid::FindItem(int id) const
{
    std::vector<PropertyGridItem*> pending(m_categories.rbegin(), m_categories.rend());
    while (!pending.empty()) {
        PropertyGridItem* item = pending.back();
        pending.pop_back();
        if (item->GetKind() != PropertyGridItem::Category && item->GetID() == id)
            return item;
        pending.insert(pending.end(), item->m_children.rbegin(), item->m_children.rend());
    }
    return nullptr;
}

void PropertyGrid::ResetContent()
{
    // Deletes the rows, so the items' m_row pointers are dead from here on and no item may be
    // refreshed before it is deleted below.
    clear();
    for (PropertyGridItem* category : m_categories) {
        std::vector<PropertyGridItem*> pending{category};
        while (!pending.empty()) {
            PropertyGridItem* item = pending.back();
            pending.pop_back();
            // The children are collected before the delete, because their list goes with the item.
            pending.insert(pending.end(), item->m_children.begin(), item->m_children.end());
            delete item;
        }
    }
    m_categories.clear();
}

QRect PropertyGrid::ItemRect(const PropertyGridItem& item, int column) const
{
    const QModelIndex index = indexFromItem(item.m_row, column);
    const QRect rect = visualRect(index);
    // visualRect counts from the viewport, so its offset inside the grid is added. A row that is
    // not laid out, as under a collapsed parent, gives an empty rectangle.
    return rect.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

// Repaints the existing categories; later ones are painted by AddCategory.
void PropertyGrid::SetPaintTheme(int theme)
{
    m_nPaintTheme = theme == 2 || theme == 3 ? theme : 0;
    setAlternatingRowColors(m_nPaintTheme == 3);
    for (PropertyGridItem* category : m_categories)
        PaintCategory(*category);
}

// The two numberings differ: setting 2 means theme 3, while setting 3 means theme 0.
int PropertyGrid::PaintThemeOfPaneSetting(int paneSetting)
{
    return paneSetting == 1 ? 2 : paneSetting == 2 ? 3 : 0;
}

void PropertyGrid::PaintCategory(PropertyGridItem& category) const
{
    // Setting the empty brush also removes the colour of an earlier theme.
    QBrush fill;  // none: the view's own background
    if (m_nPaintTheme == 2)
        fill = QColor(216, 228, 248);
    else if (m_nPaintTheme == 3)
        fill = palette().color(QPalette::Button);
    // The caption spans the row, so its column carries the row's colour.
    category.m_row->setBackground(0, fill);
}

void PropertyGrid::Notify(PropertyGridItem& item)
{
    // The callback may be unset, and calling an empty std::function throws.
    if (onValueChanged)
        onValueChanged(item);
}
