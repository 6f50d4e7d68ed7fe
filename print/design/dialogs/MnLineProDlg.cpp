/*
 * Edits the drawing properties held in the dialog's public members. DoModal loads them into the
 * controls, and OnOK copies them back through DoDataExchange, closing the dialog only if the line
 * width is valid. Colours take another path: the two colour buttons write their members directly
 * through ChooseDesignColor. That function uses a replaceable chooser shared by the whole process
 * and falls back to Qt's colour dialog when none is set.
 */
#include "print/design/dialogs/MnLineProDlg.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "print/design/dialogs/DesignDialogSupport.h"

namespace ZelkorPrint {

namespace {
// A function-local static is created on first use, so a chooser can be installed at any point,
// even during static initialisation elsewhere. Empty means Qt's dialog.
ColorChooser& LineDlgChooser()
{
    static ColorChooser chooser;
    return chooser;
}

// The index is the line style stored in m_nLineStyle, and the value is the button's object name.
// The names do not rise steadily: style 4 is "1007", after style 3 with "1010".
constexpr int kLineStyleIds[6] = {1005, 1006, 1009, 1010, 1007, 1008};
const char* const kLineStyleLabels[6] = {"-----", "-- --", "- - -", "- - -- ", "- - -", ""};
constexpr int kFillStyleIds[7] = {1012, 1013, 1016, 1017, 1014, 1015, 1018};
} // namespace

// Returning the previous chooser lets a caller put it back afterwards. An empty function brings
// back Qt's dialog.
ColorChooser SetColorChooser(ColorChooser chooser)
{
    ColorChooser before = std::move(LineDlgChooser());
    LineDlgChooser() = std::move(chooser);
    return before;
}

// Writes color only after a choice when Qt's dialog is used; a replacement chooser gets the
// caller's reference itself and decides what to write.
bool ChooseDesignColor(QWidget* parent, COLORREF& color)
{
    if (LineDlgChooser())
        return LineDlgChooser()(parent, color);
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)), parent);
    // getColor reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid())
        return false;
    color = RGB(static_cast<unsigned>(chosen.red()), static_cast<unsigned>(chosen.green()),
                static_cast<unsigned>(chosen.blue()));
    return true;
}

// Lives on the heap behind a unique_ptr, which gives binding the fixed address its click handlers
// rely on.
struct MnLineProDlg::Window {
    QDialog dialog;
    QButtonGroup* lineStyles = nullptr;
    QButtonGroup* fillStyles = nullptr;
    QLineEdit* width = nullptr;
    QSpinBox* spin = nullptr;
    DesignBindingControls binding;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

// Builds the controls once and leaves the members' values to OnInitDialog, so callers can fill the
// members between construction and DoModal. The handlers capture this, which is one reason the
// class cannot be copied.
MnLineProDlg::MnLineProDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("绘图属性对话框"));
    w.dialog.setObjectName(QStringLiteral("3563"));
    SetDesignDialogFont(w.dialog);

    auto* lineGroup = new QGroupBox(QStringLiteral("线条形式"), &w.dialog);
    auto* lineGrid = new QGridLayout(lineGroup);
    w.lineStyles = new QButtonGroup(&w.dialog);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(kLineStyleLabels[i]), lineGroup);
        button->setObjectName(QString::number(kLineStyleIds[i]));
        // The group id equals the style number, so checkedId can be stored as it is.
        w.lineStyles->addButton(button, i);
        lineGrid->addWidget(button, i / 3, i % 3);
    }
    auto* lineColor = new QPushButton(QStringLiteral("颜色"), &w.dialog);
    lineColor->setObjectName(QStringLiteral("1155"));
    QObject::connect(lineColor, &QPushButton::clicked, &w.dialog, [this] { OnLineColor(); });

    auto* fillGroup = new QGroupBox(QStringLiteral("填充形式"), &w.dialog);
    auto* fillGrid = new QGridLayout(fillGroup);
    w.fillStyles = new QButtonGroup(&w.dialog);
    for (int i = 0; i < 7; ++i) {
        // The label counts from 1 but the group id from 0: the button "3" is fill style 2 and has
        // the object name "1016".
        auto* button = new QRadioButton(QString::number(i + 1), fillGroup);
        button->setObjectName(QString::number(kFillStyleIds[i]));
        w.fillStyles->addButton(button, i);
        fillGrid->addWidget(button, i / 4, i % 4);
    }
    auto* fillColor = new QPushButton(QStringLiteral("颜色"), &w.dialog);
    fillColor->setObjectName(QStringLiteral("1164"));
    QObject::connect(fillColor, &QPushButton::clicked, &w.dialog, [this] { OnFillColor(); });

    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(QStringLiteral("线条宽度:"), &w.dialog));
    w.width = NewDesignDialogEdit(&w.dialog, 1000);
    widthRow->addWidget(w.width);
    w.spin = new QSpinBox(&w.dialog);
    w.spin->setObjectName(QStringLiteral("1228"));
    // The same limits as the width check in DoDataExchange; change both together.
    w.spin->setRange(1, 10000);
    w.spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    w.spin->setMaximumWidth(18);
    // Goes one way only: the spin box writes into the edit, and the edit is what gets read on OK.
    QObject::connect(w.spin, &QSpinBox::valueChanged, &w.dialog,
                     [this](int value) { m_pWindow->width->setText(QString::number(value)); });
    widthRow->addWidget(w.spin);

    // In order of positions 0 to 5. Position 1 is "1021" here, since "1007" already names a line
    // style in this dialog.
    w.binding.Create(&w.dialog, {1209, 1021, 1020, 1019, 1210, 1208});

    auto* layout = new QGridLayout(&w.dialog);
    layout->addWidget(lineGroup, 0, 0);
    layout->addWidget(lineColor, 0, 1);
    layout->addWidget(fillGroup, 1, 0);
    layout->addWidget(fillColor, 1, 1);
    layout->addLayout(widthRow, 2, 0, 1, 2);
    layout->addWidget(w.binding.objectGroup, 3, 0, 1, 2);
    layout->addWidget(w.binding.positionGroup, 4, 0, 1, 2);
    layout->addLayout(NewDesignDialogButtons(w.dialog, [this] { OnOK(); }, [this] { OnCancel(); }), 5, 0, 1, 2);
}

MnLineProDlg::~MnLineProDlg() = default;

QDialog* MnLineProDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int MnLineProDlg::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void MnLineProDlg::OnInitDialog()
{
    DoDataExchange(false);
}

// With save false, copies the members to the controls and returns true. With save true, copies
// them back, or returns false with the members unchanged if the width is refused.
bool MnLineProDlg::DoDataExchange(bool save)
{
    Window& w = *m_pWindow;
    if (!save) {
        // button returns null for a style without a button. Nothing is checked then, and on a
        // fresh dialog saving keeps the unknown style.
        if (QAbstractButton* b = w.lineStyles->button(m_nLineStyle))
            b->setChecked(true);
        if (QAbstractButton* b = w.fillStyles->button(m_nFillStyle))
            b->setChecked(true);
        w.width->setText(QString::number(m_nLineWidth));
        // Without table binding the page is selected whatever the member says, so a later save
        // stores bind object 0.
        w.binding.Load(m_bNoTableBinding ? 0 : m_nBindObject, m_nBindPosition);
        // Has to follow Load, because it reads which object is checked.
        w.binding.UpdateEnabled(m_bNoTableBinding);
        return true;
    }
    int width = 0;
    // Validated before anything is stored, so a refused width cannot leave the members half
    // updated.
    if (!ReadDesignInteger(w.width, 1, 10000, width))
        return false;
    m_nLineWidth = width;
    // checkedId is -1 when no button is checked; the old style is kept in that case.
    if (w.lineStyles->checkedId() >= 0)
        m_nLineStyle = w.lineStyles->checkedId();
    if (w.fillStyles->checkedId() >= 0)
        m_nFillStyle = w.fillStyles->checkedId();
    w.binding.Save(m_nBindObject, m_nBindPosition);
    w.binding.UpdateEnabled(m_bNoTableBinding);
    return true;
}

// A refused width leaves the dialog open, with the focus already back in the field.
void MnLineProDlg::OnOK()
{
    if (DoDataExchange(true))
        m_pWindow->dialog.accept();
}

void MnLineProDlg::OnCancel()
{
    m_pWindow->dialog.reject();
}

// The colour goes into m_crLineColor at once, outside DoDataExchange. OK and Cancel do not touch
// it.
void MnLineProDlg::OnLineColor()
{
    ChooseDesignColor(&m_pWindow->dialog, m_crLineColor);
    // Makes this dialog the active window again after the chooser, whether or not a colour was
    // picked.
    m_pWindow->dialog.activateWindow();
}

void MnLineProDlg::OnFillColor()
{
    ChooseDesignColor(&m_pWindow->dialog, m_crFillColor);
    m_pWindow->dialog.activateWindow();
}

} // namespace ZelkorPrint
