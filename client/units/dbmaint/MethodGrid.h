#pragma once

// What the two load-method dialogs share, the duplicate unit codes (543)
// and the table load method (544): the grid 318 in the dialog's place 1554
// over a table the dialog makes at each display, its head row frozen and
// its method column set for every row by the dialog's buttons. Only the two
// dialogs' .cpp files include this header.

#include <initializer_list>
#include <memory>
#include <utility>

class CTable;
class CTableEditWnd;
class QDialog;
class QPushButton;
class QWidget;

namespace LoadMethod {

struct MethodGrid {
    MethodGrid();
    // The grid goes before its table.
    ~MethodGrid();
    MethodGrid(const MethodGrid&) = delete;
    MethodGrid& operator=(const MethodGrid&) = delete;

    // The place, in the dialog's child order where the call stands.
    void MakePlace(QDialog& dialog);
    void CreateGrid();
    // The table with its heads written: column 0 100 wide, the head frozen,
    // data entry (no design).
    void PrepareTable();
    // After the set-up: the grid shows the table.
    void Show();
    void SetColumn(int col, const char* method);
    void Repaint();
    void Release();

    QWidget* place = nullptr;
    std::unique_ptr<CTableEditWnd> grid;
    std::unique_ptr<CTable> table;
};

// A button of the dialogs: none is the default.
QPushButton* NewButton(QDialog& dialog, const char* id, const char* text);

// The properties over the data rows 1 to rows of the columns, as one
// command (the caller clears the command queue after the set-up).
void ApplyProps(CTable& table, int firstCol, int lastCol, int rows,
                std::initializer_list<std::pair<const char*, const char*>> keys);

}  // namespace LoadMethod
