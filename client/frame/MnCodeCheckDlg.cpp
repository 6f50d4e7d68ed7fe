/*
 * Shows the check code and the full code for a typed code, and copies the full one to the
 * clipboard. Each edit of the code field runs OnChangeCode, which passes the text to
 * ComputeCodeCheck and writes all three parts of the result back to the fields. The two result
 * fields are read-only and stay empty until the first edit.
 */
#include "client/frame/MnCodeCheckDlg.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "client/document/settings/CodeCheck.h"

MnCodeCheckDlg::MnCodeCheckDlg(QWidget* parent)
    : QDialog(parent), m_pCodeEdit(new QLineEdit(this)), m_pCheckEdit(new QLineEdit(this)),
      m_pFullEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("311"));
    setWindowTitle(QStringLiteral("临时代码生成器"));
    m_pCodeEdit->setObjectName(QStringLiteral("1249"));
    m_pCodeEdit->setMaxLength(8);
    m_pCheckEdit->setObjectName(QStringLiteral("1258"));
    m_pCheckEdit->setReadOnly(true);
    m_pFullEdit->setObjectName(QStringLiteral("1529"));
    m_pFullEdit->setReadOnly(true);
    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("1259"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("企业代码"), this), 0, 0);
    grid->addWidget(m_pCodeEdit, 0, 1);
    grid->addWidget(copy, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("校验码"), this), 1, 0);
    grid->addWidget(m_pCheckEdit, 1, 1);
    grid->addWidget(close, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("完整代码"), this), 2, 0);
    grid->addWidget(m_pFullEdit, 2, 1);

    // textChanged also fires when the program sets the text, not only on typing, which is why
    // OnChangeCode blocks it for its own correction.
    connect(m_pCodeEdit, &QLineEdit::textChanged, this, [this] { OnChangeCode(); });
    connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

MnCodeCheckDlg::~MnCodeCheckDlg() = default;

void MnCodeCheckDlg::OnChangeCode()
{
    const MnCodeCheckResult result = ComputeCodeCheck(m_pCodeEdit->text().toStdString());
    m_strCode = QString::fromStdString(result.code);
    m_strCheck = QString::fromStdString(result.check);
    m_strFull = QString::fromStdString(result.full);
    // The field is rewritten only if the computed code differs from what was typed, since setText
    // drops the undo history. Unblocked, it would call this method again from within itself.
    if (m_pCodeEdit->text() != m_strCode) {
        // Keeps the caret where the user typed.
        const QSignalBlocker block(m_pCodeEdit);
        const int caret = m_pCodeEdit->cursorPosition();
        m_pCodeEdit->setText(m_strCode);
        m_pCodeEdit->setCursorPosition(caret);
    }
    m_pCheckEdit->setText(m_strCheck);
    m_pFullEdit->setText(m_strFull);
}

// The selection shows the user what was taken. The text comes from the field, so with no full code
// an empty text is put on the clipboard.
void MnCodeCheckDlg::OnCopy()
{
    m_pFullEdit->selectAll();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_pFullEdit->text());
}
