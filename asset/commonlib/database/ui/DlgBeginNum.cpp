/*
 * Asks for a starting number and checks it in two stages. DoDataExchange moves the number between
 * the edit and m_nBeginNum and enforces the fixed range; OnOK then compares it with the caller's
 * m_nMinNum. The caller sets m_nMinNum before DoModal, because OnInitDialog copies it into the
 * edit, and reads m_nBeginNum after IDOK.
 */
#include "asset/commonlib/database/ui/DlgBeginNum.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "asset/commonlib/database/ui/DialogButtons.h"
#include "platform/ui/MessageSink.h"

namespace Tessilon {

namespace {

// The range message in DoDataExchange spells out these two limits, so a change here must be made
// there too.
constexpr unsigned kBeginNumLowest = 1;
constexpr unsigned kBeginNumHighest = 1000000;

}  // namespace

struct CDlgBeginNum::Window {
    QDialog dialog;
    QLineEdit* number = nullptr;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

CDlgBeginNum::CDlgBeginNum(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("设置起始编号"));
    w.dialog.setFont(QFont(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("设置起始流水号："), &w.dialog));
    w.number = new QLineEdit(&w.dialog);
    w.number->setObjectName(QStringLiteral("1297"));
    w.number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), w.number));
    row->addWidget(w.number);

    // Both buttons lead to the class's own methods, so OnOK can hold the dialog open.
    const auto onOk = [this] { OnOK(); };
    QBoxLayout* buttons = NewOkCancelRow(w.dialog, onOk, [this] { OnCancel(); });
    auto* layout = new QVBoxLayout(&w.dialog);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

CDlgBeginNum::~CDlgBeginNum() = default;

QDialog* CDlgBeginNum::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgBeginNum::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgBeginNum::OnInitDialog()
{
    m_nBeginNum = m_nMinNum;
    return DoDataExchange(false);
}

bool CDlgBeginNum::DoDataExchange(bool save)
{
    QLineEdit* number = m_pWindow->number;
    if (!save) {
        number->setText(QString::number(m_nBeginNum));
        return true;
    }
    // Digits only, so a failed conversion is a number too long for 32 bits.
    bool ok = false;
    const qulonglong value = number->text().trimmed().toULongLong(&ok);
    // An empty edit ends here too: the validator allows it, but the conversion fails. The range
    // check also ensures that the cast to unsigned below loses nothing.
    if (!ok || value < kBeginNumLowest || value > kBeginNumHighest) {
        MessageBox("请输入一个介于1到1000000之间的整数", {}, MB_OK | MB_ICONEXCLAMATION);
        number->setFocus(Qt::OtherFocusReason);
        // Selecting the text lets the next key typed replace the refused number.
        number->selectAll();
        return false;
    }
    m_nBeginNum = static_cast<unsigned>(value);
    return true;
}

void CDlgBeginNum::OnOK()
{
    if (!DoDataExchange(true))
        return;
    // With m_nMinNum at 500, an entry of 20 passes the fixed range but is refused here.
    // m_nBeginNum already holds 20 by then, so its value counts only after IDOK.
    if (m_nBeginNum < m_nMinNum) {
        MessageBox("设置的起始流水号不正确，请重新设置。", {}, MB_OK | MB_ICONWARNING);
        m_pWindow->number->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_pWindow->dialog.accept();
}

void CDlgBeginNum::OnCancel()
{
    m_pWindow->dialog.reject();
}

}  // namespace Tessilon
