#pragma once

// The number fields of the page-setup sheet: an edit named by its resource
// number, optionally with a spin (a small control named by its own number
// holding the arrows "up" and "down"), the range OK accepts and the range
// and step the arrows reach. Only the sheet's source includes this header.

#include <QString>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace ZelkorPrint {

struct SheetField {
    QLineEdit* edit = nullptr;
    QWidget* spin = nullptr;
    int low = 0, high = 0;
    int spinLow = 0, spinHigh = 0, step = 1;
    int original = 0;

    // A label, the edit and (with a spin number) its spin in a row of the
    // grid.
    void Create(QGridLayout* grid, int row, int column, const QString& label, int id, int spinId, QWidget* page);
    void Show(int value);
    void Enable(bool on);
    // The number typed; a disabled field whose text is no number of its
    // range keeps the value it was shown with. False after the refusal
    // "请输入一个介于%d到%d之间的整数" with the focus in the field.
    bool Take(int& value) const;
    void Spin(int direction) const;
};

}  // namespace ZelkorPrint
