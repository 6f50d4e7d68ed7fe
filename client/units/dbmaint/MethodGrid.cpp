/*
 * Builds and runs the grid that a load-method dialog shows over its own table. The order is
 * MakePlace, CreateGrid, a table put in by the dialog, PrepareTable, then Show. The grid works on
 * the table through a plain pointer, so the table has to outlive it.
 */
#include "client/units/dbmaint/MethodGrid.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace LoadMethod {

MethodGrid::MethodGrid() = default;

MethodGrid::~MethodGrid()
{
    // Members are destroyed in reverse order of declaration, which would take the table first;
    // hence the explicit reset.
    grid.reset();
}

void MethodGrid::MakePlace(QDialog& dialog)
{
    place = new QWidget(&dialog);
    place->setObjectName(QStringLiteral("1554"));
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
}

void MethodGrid::CreateGrid()
{
    grid = std::make_unique<CTableEditWnd>();
    if (grid->Create(place, 318))
        place->layout()->addWidget(grid->GetWindow());
    grid->SetDisplayDictCode(0);
}

void MethodGrid::PrepareTable()
{
    table->SetColWidth(0, 100);
    table->FreezeTableHead();
    table->SetDesignMode(false);
}

void MethodGrid::Show()
{
    grid->SetTable(table.get());
    grid->Init();
}

void MethodGrid::SetColumn(int col, const char* method)
{
    if (!table)
        return;
    // Row 0 is the head, so the data starts at 1.
    for (int r = 1; r < table->GetInnerRowCount(); ++r)
        (void)table->SetCellValue(r, col, method);
    Repaint();
}

void MethodGrid::Repaint()
{
    if (grid && grid->GetWindow())
        grid->GetWindow()->update();
}

void MethodGrid::Release()
{
    grid.reset();
    table.reset();
}

QPushButton* NewButton(QDialog& dialog, const char* id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
    button->setObjectName(QString::fromLatin1(id));
    // Qt makes push buttons in a dialog auto-default, and Enter could then press one.
    button->setAutoDefault(false);
    return button;
}

void ApplyProps(CTable& table, int firstCol, int lastCol, int rows,
                std::initializer_list<std::pair<const char*, const char*>> keys)
{
    Properties bag;
    for (const auto& [key, value] : keys)
        bag.SetString(key, value);
    // The rectangle takes columns as left and right, rows as top and bottom.
    table.SetCellsProperties(CRect(firstCol, 1, lastCol, rows), bag);
}

}  // namespace LoadMethod
