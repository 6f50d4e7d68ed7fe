/*
 * Builds the widgets the design dialogs share and turns what the user typed or picked into plain
 * values. The two readers parse a field, check it against the caller's range and write the result
 * only when both steps succeed, so a false return leaves the caller's variable as it was. The
 * binding controls work in a fixed order: Create makes the buttons, Load checks them,
 * UpdateEnabled sets which of them can be used, and Save reads them back.
 */
#include "print/design/dialogs/DesignDialogSupport.h"

#include <cmath>
#include <cstdio>

#include <QButtonGroup>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"

namespace ZelkorPrint {

namespace {
void RefuseDesignField(QLineEdit* field, const char* text)
{
    MessageBox(text, {}, MB_OK | MB_ICONEXCLAMATION);
    field->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the next key typed replaces the refused entry.
    field->selectAll();
}

// The index is the stored bind position, in reading order: 0 to 2 along the top, 3 to 5 along the
// bottom. Create also derives the grid cell from it, so reordering the names changes what saved
// positions mean.
const char* const kDesignPositionNames[6] = {"左上角", "中上", "右上角", "左下角", "中下", "右下角"};
} // namespace

void SetDesignDialogFont(QDialog& dialog)
{
    // Families are tried in order, the second standing in where the first is not installed. Child
    // widgets inherit the dialog's font.
    dialog.setFont(QFont(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9));
}

// The buttons only run the callbacks; closing the dialog is left to them, which lets onOk keep it
// open after a refused field. The row has no parent yet, so the caller must add it to a layout.
QBoxLayout* NewDesignDialogButtons(QDialog& dialog, std::function<void()> onOk, std::function<void()> onCancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, [onOk] { onOk(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [onCancel] { onCancel(); });
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLineEdit* NewDesignDialogEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

// Parses into 64 bits first, so a number too large for int is still compared with the range
// instead of being cut down. The cast to int is exact only while low and high themselves fit an
// int.
bool ReadDesignInteger(QLineEdit* field, long long low, long long high, int& value)
{
    bool ok = false;
    const long long number = field->text().trimmed().toLongLong(&ok);
    if (!ok) {
        RefuseDesignField(field, "请输入一个整数。");
        return false;
    }
    if (number < low || number > high) {
        // The text takes 39 bytes in UTF-8 and each bound at most 20, so 80 bytes with the
        // terminator is the longest case.
        char text[96];
        std::snprintf(text, sizeof text, "请输入一个介于%lld到%lld之间的整数", low, high);
        RefuseDesignField(field, text);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool ReadDesignNumber(QLineEdit* field, double low, double high, double& value)
{
    bool ok = false;
    const double number = field->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        RefuseDesignField(field, "请输入一个数字。");
        return false;
    }
    if (number < low || number > high) {
        char text[96];
        std::snprintf(text, sizeof text, "请输入一个介于%g到%g之间的数", low, high);
        RefuseDesignField(field, text);
        return false;
    }
    value = number;
    return true;
}

// The click handlers keep this pointer, so the struct must stay at its address while the widgets
// live; the dialogs hold it inside their heap-allocated Window.
void DesignBindingControls::Create(QWidget* parent, const std::array<int, 6>& positionIds)
{
    objectGroup = new QGroupBox(QStringLiteral("绑定对象"), parent);
    page = new QRadioButton(QStringLiteral("页面"), objectGroup);
    page->setObjectName(QStringLiteral("1216"));
    table = new QRadioButton(QStringLiteral("表体"), objectGroup);
    table->setObjectName(QStringLiteral("1217"));
    auto* objects = new QHBoxLayout(objectGroup);
    objects->addWidget(page);
    objects->addWidget(table);

    positionGroup = new QGroupBox(QStringLiteral("绑定位置"), parent);
    auto* grid = new QGridLayout(positionGroup);
    auto* exclusive = new QButtonGroup(positionGroup);
    for (int i = 0; i < 6; ++i) {
        positions[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromUtf8(kDesignPositionNames[i]), positionGroup);
        positions[static_cast<std::size_t>(i)]->setObjectName(QString::number(positionIds[static_cast<std::size_t>(i)]));
        exclusive->addButton(positions[static_cast<std::size_t>(i)], i);
        // Three buttons to a row: position 4 lands in row 1, column 1, the bottom centre.
        grid->addWidget(positions[static_cast<std::size_t>(i)], i / 3, i % 3);
    }
    // clicked fires for the user's clicks but not for setChecked, so Load does not reach these
    // handlers and has to be followed by UpdateEnabled.
    QObject::connect(table, &QRadioButton::clicked, positionGroup, [this] {
        for (QRadioButton* p : positions)
            p->setEnabled(true);
    });
    QObject::connect(page, &QRadioButton::clicked, positionGroup, [this] {
        for (QRadioButton* p : positions)
            p->setEnabled(false);
    });
}

// A bindObject other than 1 selects the page.
void DesignBindingControls::Load(int bindObject, int bindPosition)
{
    (bindObject == 1 ? table : page)->setChecked(true);
    // A position outside 0 to 5 checks nothing, and on fresh controls Save then leaves the
    // caller's value unchanged.
    if (bindPosition >= 0 && bindPosition < 6)
        positions[static_cast<std::size_t>(bindPosition)]->setChecked(true);
}

void DesignBindingControls::Save(int& bindObject, int& bindPosition) const
{
    bindObject = table->isChecked() ? 1 : 0;
    for (int i = 0; i < 6; ++i) {
        // A disabled button keeps its check, so the position is saved even while the page is the
        // bound object.
        if (positions[static_cast<std::size_t>(i)]->isChecked())
            bindPosition = i;
    }
}

void DesignBindingControls::UpdateEnabled(bool noTableBinding)
{
    const bool onTable = table->isChecked();
    for (QRadioButton* p : positions)
        p->setEnabled(onTable && !noTableBinding);
    table->setEnabled(!noTableBinding);
}

} // namespace ZelkorPrint
