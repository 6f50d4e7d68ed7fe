#pragma once

// Pieces the designer's dialogs share: the font, the "确定"/"取消" row, the
// range checks of number fields, and the binding groups ("绑定对象" with
// "页面" and "表体", "绑定位置" with its six corners and edge centres).
// Holds Qt types: only the dialogs' .cpp files include it.

#include <array>
#include <functional>

#include <QDialog>

class QBoxLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace ZelkorPrint {

void SetDesignDialogFont(QDialog& dialog);
// "确定" (1, default) and "取消" (2), right-aligned.
QBoxLayout* NewDesignDialogButtons(QDialog& dialog, std::function<void()> onOk, std::function<void()> onCancel);
QLineEdit* NewDesignDialogEdit(QWidget* parent, int id);

// The whole number of the field within the range; otherwise the message of
// a refused field ("请输入一个整数。" or "请输入一个介于%d到%d之间的整数"),
// the focus in the field and false.
bool ReadDesignInteger(QLineEdit* field, long long low, long long high, int& value);
// The same for a decimal number ("请输入一个数字。" or
// "请输入一个介于%g到%g之间的数").
bool ReadDesignNumber(QLineEdit* field, double low, double high, double& value);

struct DesignBindingControls {
    QGroupBox* objectGroup = nullptr;
    QRadioButton* page = nullptr;   // 1216
    QRadioButton* table = nullptr;  // 1217
    QGroupBox* positionGroup = nullptr;
    std::array<QRadioButton*, 6> positions{};

    // positionIds: the six buttons' numbers for positions 0 to 5.
    void Create(QWidget* parent, const std::array<int, 6>& positionIds);
    void Load(int bindObject, int bindPosition);
    void Save(int& bindObject, int& bindPosition) const;
    // The positions only with "表体"; with the switch set, neither "表体"
    // nor the positions.
    void UpdateEnabled(bool noTableBinding);
};

} // namespace ZelkorPrint
