#pragma once

// A property grid: categories of named items, each with a value the user
// changes in place, in a tree of two columns (caption, value). The item
// kinds: a list of fixed choices (no free text), free text, yes/no (shown
// "真" and "假"), a number with arrows that step it by one, a font with its
// colour, a colour, a group that only holds children, a date (value
// "yyyy-MM-dd", a calendar to pick from), a decimal number (shown with two
// decimals; a typed text that is no plain decimal number puts the previous
// value back) and a text with a drop-down button whose press goes to the
// grid's onButton. Every item has a
// numeric ID, also its objectName, by which its owner finds it.
//
// When the user changes a value, the grid tells its owner through the
// value-changed callback (the toolkit's notification code 3); setting a
// value from code tells nothing.
//
// The paint theme picks the look of the rows: 0 the style's own (bold
// category captions only), 2 category rows on light blue (the main
// window's "Office 2003" blue), 3 category rows in the palette's button
// colour over item rows of alternating colours. The panes' setting
// ("WindowTheme", "pane") gives the theme: 1 theme 2, 2 theme 3, any other
// value the default.

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "platform/types/Color.h"
#include "platform/types/LogFont.h"
#include "platform/ui/qt/UiQtExport.h"

class PropertyGrid;
class QTreeWidgetItem;

class PLATFORM_UIQT_API PropertyGridItem : public QObject {
public:
    enum Kind { Category, List, Text, Bool, Number, Font, Colour, Group, Date, Decimal, Tree };

    int GetID() const { return m_id; }
    Kind GetKind() const { return m_kind; }
    QString GetCaption() const;
    PropertyGridItem* GetParentItem() const { return m_parentItem; }
    const std::vector<PropertyGridItem*>& GetChildren() const { return m_children; }

    // The value as text ("真"/"假" for yes/no, the number in decimal).
    QString GetValue() const { return m_value; }
    void SetValue(const QString& value);
    bool GetBool() const { return m_value == QStringLiteral("真"); }
    void SetBool(bool on) { SetValue(on ? QStringLiteral("真") : QStringLiteral("假")); }
    int GetNumber() const { return m_value.toInt(); }
    void SetNumber(int number) { SetValue(QString::number(number)); }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);
    // A font item: the font (height in pixels, negative for a character
    // height) and its colour.
    const LogFont& GetFont() const { return m_font; }
    void SetFont(const LogFont& font);
    COLORREF GetFontColour() const { return m_colour; }
    void SetFontColour(COLORREF colour) { SetColour(colour); }

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    QStringList GetChoices() const { return m_choices; }
    void SetChoices(const QStringList& choices) { m_choices = choices; }
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString& text);

    // The user's change: sets the value and tells the grid's owner.
    void ChangeByUser(const QString& value);

private:
    friend class PropertyGrid;
    PropertyGridItem(PropertyGrid* grid, PropertyGridItem* parent, int id, Kind kind, const QString& caption);
    void Refresh();

    PropertyGrid* m_grid;
    PropertyGridItem* m_parentItem;
    std::vector<PropertyGridItem*> m_children;
    QTreeWidgetItem* m_row = nullptr;
    int m_id;
    Kind m_kind;
    QString m_value;
    QStringList m_choices;
    QString m_description;
    COLORREF m_colour = 0;
    LogFont m_font;
    bool m_readOnly = false;
};

class PLATFORM_UIQT_API PropertyGrid : public QTreeWidget {
public:
    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    PropertyGridItem* AddCategory(const QString& caption);
    // A new item last under the parent (a category or an item), expanded.
    PropertyGridItem* AddItem(PropertyGridItem* parent, int id, PropertyGridItem::Kind kind, const QString& caption,
                              const QString& value = {});
    // The first item of the ID, null when none.
    PropertyGridItem* FindItem(int id) const;
    const std::vector<PropertyGridItem*>& GetCategories() const { return m_categories; }
    // Removes every category and item.
    void ResetContent();
    // Where the item's row is drawn, in the grid's coordinates; column 0
    // the caption, 1 the value.
    QRect ItemRect(const PropertyGridItem& item, int column) const;

    // Receives every change the user makes (after the item holds the value).
    std::function<void(PropertyGridItem& item)> onValueChanged;
    // The drop-down button of a Tree item was pressed.
    std::function<void(PropertyGridItem& item)> onButton;

    void Notify(PropertyGridItem& item);

    // Other numbers than 2 and 3 give the default 0.
    void SetPaintTheme(int theme);
    int GetPaintTheme() const { return m_nPaintTheme; }
    static int PaintThemeOfPaneSetting(int paneSetting);

private:
    void PaintCategory(PropertyGridItem& category) const;

    std::vector<PropertyGridItem*> m_categories;
    int m_nPaintTheme = 0;
};
