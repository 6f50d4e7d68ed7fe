/*
 * Shows a modal Qt form for a barcode's settings and turns an accepted form into one undoable
 * command. EditBarCodeProperties copies the barcode's values into the dialog's public fields, and
 * DoModal loads these into the controls. OK reads the controls back into the fields before the
 * form closes. The barcode keeps its old values until DoModal has returned IDOK, so a cancelled
 * dialog needs no rollback.
 */
#include "print/design/barcode/BarcodeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/MessageSink.h"
#include "print/design/barcode/CommandBarCodeProp.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/dialogs/DesignDialogSupport.h"
#include "table/print/TablePrintSetup.h"

namespace Pelandro {

namespace {
const char* const kBarcodeAlignNames[4] = {"左齐", "右齐", "居中", "撑满"};
}

// The pointers do not own their controls: each control has the dialog or a group box in it as Qt
// parent and is deleted with it. Keeping the struct here leaves the Qt widget headers out of the
// class header.
struct CBarcodeDlg::Window {
    QDialog dialog;
    QComboBox* type = nullptr;
    QComboBox* angle = nullptr;
    QPlainTextEdit* value = nullptr;
    QCheckBox* readable = nullptr;
    QComboBox* align = nullptr;
    QCheckBox* above = nullptr;
    QLineEdit* height = nullptr;
    QLineEdit* narrow = nullptr;
    QLineEdit* wide = nullptr;
    ZelkorPrint::DesignBindingControls binding;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

CBarcodeDlg::CBarcodeDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("条码属性"));
    w.dialog.setObjectName(QStringLiteral("3614"));
    ZelkorPrint::SetDesignDialogFont(w.dialog);
    w.type = new QComboBox(&w.dialog);
    w.type->setObjectName(QStringLiteral("1044"));
    // The row is the symbology code minus 1, and DoDataExchange relies on that. Changing the order
    // of the names would change the meaning of stored codes.
    for (const char* name : CDrawBarCode::kTypeNames)
        w.type->addItem(QString::fromUtf8(name));
    w.angle = new QComboBox(&w.dialog);
    w.angle->setObjectName(QStringLiteral("1007"));
    // DoDataExchange turns row into angle by multiplying by 90, so the rows must stay in steps of
    // 90 from 0.
    for (const char* a : {"0", "90", "180", "270"})
        w.angle->addItem(QString::fromUtf8(a));
    w.value = new QPlainTextEdit(&w.dialog);
    w.value->setObjectName(QStringLiteral("1039"));

    auto* linear = new QGroupBox(QStringLiteral("一维条码"), &w.dialog);
    w.readable = new QCheckBox(QStringLiteral("可读字符"), linear);
    w.readable->setObjectName(QStringLiteral("1003"));
    w.align = new QComboBox(linear);
    w.align->setObjectName(QStringLiteral("1006"));
    for (const char* name : kBarcodeAlignNames)
        w.align->addItem(QString::fromUtf8(name));
    w.above = new QCheckBox(QStringLiteral("字符在上"), linear);
    w.above->setObjectName(QStringLiteral("1010"));
    w.height = ZelkorPrint::NewDesignDialogEdit(linear, 1005);
    w.narrow = ZelkorPrint::NewDesignDialogEdit(linear, 1002);
    w.wide = ZelkorPrint::NewDesignDialogEdit(linear, 1011);
    auto* bars = new QGridLayout(linear);
    bars->addWidget(w.readable, 0, 0);
    bars->addWidget(w.align, 0, 1);
    bars->addWidget(w.above, 0, 2);
    bars->addWidget(new QLabel(QStringLiteral("高度："), linear), 1, 0);
    bars->addWidget(w.height, 1, 1);
    bars->addWidget(new QLabel(QStringLiteral("窄条："), linear), 2, 0);
    bars->addWidget(w.narrow, 2, 1);
    bars->addWidget(new QLabel(QStringLiteral("宽条："), linear), 3, 0);
    bars->addWidget(w.wide, 3, 1);

    w.binding.Create(&w.dialog, {1209, 1021, 1020, 1019, 1210, 1208});

    auto* layout = new QGridLayout(&w.dialog);
    layout->addWidget(new QLabel(QStringLiteral("码制："), &w.dialog), 0, 0);
    layout->addWidget(w.type, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("角度："), &w.dialog), 1, 0);
    layout->addWidget(w.angle, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("码值："), &w.dialog), 2, 0);
    layout->addWidget(w.value, 2, 1);
    layout->addWidget(linear, 3, 0, 1, 2);
    layout->addWidget(w.binding.objectGroup, 4, 0, 1, 2);
    layout->addWidget(w.binding.positionGroup, 5, 0, 1, 2);
    // The handlers keep a plain this. That holds because the dialog they belong to is a member of
    // Window and is destroyed with this object, which cannot be copied.
    layout->addLayout(ZelkorPrint::NewDesignDialogButtons(w.dialog, [this] { OnOK(); }, [this] { OnCancel(); }), 6, 0,
                      1, 2);
}

// Defined here because unique_ptr needs the complete Window type to delete it; the header has just
// the declaration.
CBarcodeDlg::~CBarcodeDlg() = default;

QDialog* CBarcodeDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// The controls are loaded at the start of each call, so fields set after construction still reach
// the form.
int CBarcodeDlg::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CBarcodeDlg::OnInitDialog()
{
    DoDataExchange(false);
}

// Moves values both ways: false fills the controls from the fields, true reads them back. Reading
// back returns false when one of the three sizes is not an integer in range, and then no field has
// changed.
bool CBarcodeDlg::DoDataExchange(bool save)
{
    Window& w = *m_pWindow;
    if (!save) {
        // Code 18 selects row 17. A code outside 1 to 18 falls back to row 1, which is code 2, the
        // default of m_nType.
        w.type->setCurrentIndex(m_nType >= 1 && m_nType <= 18 ? m_nType - 1 : 1);
        // 270 gives row 3; 45 fails the remainder test and shows as 0 degrees.
        w.angle->setCurrentIndex(m_nRotate >= 0 && m_nRotate <= 270 && m_nRotate % 90 == 0 ? m_nRotate / 90 : 0);
        w.value->setPlainText(QString::fromStdString(m_strText));
        w.readable->setChecked(m_bReadable);
        // A read code of 0 means hidden text and has no row of its own, so the first alignment is
        // shown and the check box carries the off state.
        w.align->setCurrentIndex(m_nRead >= 1 && m_nRead <= 4 ? m_nRead - 1 : 0);
        w.above->setChecked(m_nAbove != 0);
        w.height->setText(QString::number(m_nHeight));
        w.narrow->setText(QString::number(m_nNarrow));
        w.wide->setText(QString::number(m_nWide));
        w.binding.Load(m_bNoTableBinding ? 0 : m_nBindObject, m_nBindPosition);
        w.binding.UpdateEnabled(m_bNoTableBinding);
        return true;
    }
    // The sizes go to locals first, so a bad third number cannot leave the first two already
    // stored.
    int height = 0, narrow = 0, wide = 0;
    if (!ZelkorPrint::ReadDesignInteger(w.height, -2147483647LL, 2147483647LL, height)
        || !ZelkorPrint::ReadDesignInteger(w.narrow, -2147483647LL, 2147483647LL, narrow)
        || !ZelkorPrint::ReadDesignInteger(w.wide, -2147483647LL, 2147483647LL, wide))
        return false;
    m_nHeight = height;
    m_nNarrow = narrow;
    m_nWide = wide;
    m_nType = w.type->currentIndex() + 1;
    m_nRotate = w.angle->currentIndex() * 90;
    m_strText = w.value->toPlainText().toStdString();
    m_bReadable = w.readable->isChecked();
    m_nRead = w.align->currentIndex() + 1;
    m_nAbove = w.above->isChecked() ? 1 : 0;
    w.binding.Save(m_nBindObject, m_nBindPosition);
    w.binding.UpdateEnabled(m_bNoTableBinding);
    return true;
}

// On a size that cannot be read the form stays open with the user's input still in it.
void CBarcodeDlg::OnOK()
{
    if (DoDataExchange(true))
        m_pWindow->dialog.accept();
}

void CBarcodeDlg::OnCancel()
{
    m_pWindow->dialog.reject();
}

// The setup is used just for its custom page flag and may be null. The undo step goes to the
// barcode's own owner, not to this setup.
bool EditBarCodeProperties(QWidget* parent, CTablePrintSetup* setup, CDrawBarCode* object)
{
    if (!object)
        return false;
    CBarcodeDlg dlg(parent);
    dlg.m_strText = object->GetText();
    dlg.m_nNarrow = object->GetNarrow();
    dlg.m_nWide = object->GetWide();
    dlg.m_nType = object->GetType();
    dlg.m_nRotate = object->GetRotate();
    dlg.m_nRead = object->GetRead();
    dlg.m_bReadable = object->GetRead() != 0;
    dlg.m_nHeight = object->GetHeight();
    dlg.m_nAbove = object->GetAbove();
    dlg.m_nBindObject = object->IsBindToTable() ? 1 : 0;
    dlg.m_nBindPosition = object->GetBindPosition();
    dlg.m_bNoTableBinding = setup && setup->m_bUserDefine;
    if (dlg.DoModal() != IDOK)
        return false;
    // Must be made before the new values are applied, since the constructor records the barcode's
    // current values for undo.
    auto* command = new ZelkorTable::CommandBarCodeProp(object);
    // Hidden text is stored as read code 0, which drops the chosen alignment: row 2 with the box
    // cleared gives 0, not 3.
    const int read = dlg.m_bReadable ? dlg.m_nRead : 0;
    // On a custom page the barcode is bound to the page whatever the fields hold.
    const bool toTable = dlg.m_nBindObject == 1 && !dlg.m_bNoTableBinding;
    command->SetNewValues(dlg.m_strText, dlg.m_nNarrow, dlg.m_nWide, dlg.m_nHeight, dlg.m_nAbove, dlg.m_nType,
                          dlg.m_nRotate, read, dlg.m_nBindPosition, toTable);
    command->Execute();  // the dialog's values as applied
    // With an owner the command is passed on and must not be deleted here. Without one it is
    // deleted; the new values stay on the barcode but cannot be undone.
    if (CTablePrintSetup* owner = object->GetOwner()) {
        owner->Add(command);
        owner->SetModifiedFlag();
    } else {
        delete command;
    }
    return true;
}

} // namespace Pelandro
