/*
 * Builds a modeless find dialog and reports the user's actions to its owner through one callback.
 * The constructor lays out the controls and connects them, and Create fills in the values, stores
 * the callback and shows the dialog. A search request and the closing both end in Notify, which
 * sets the two state flags before it calls the owner. The owner then reads the flags and the
 * search options from the dialog.
 */
#include "platform/ui/qt/FindReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CFindReplaceDialog::CFindReplaceDialog(QWidget* parent) : QDialog(parent)
{
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("查找内容(&N):"), this);
    grid->addWidget(label, 0, 0);
    m_pText = new QLineEdit(this);
    // The label's mnemonic (Alt+N) leads to the field, and shows underlined.
    label->setBuddy(m_pText);
    m_pText->setObjectName(QStringLiteral("1152"));
    grid->addWidget(m_pText, 0, 1, 1, 2);
    m_pWholeWord = new QCheckBox(QStringLiteral("全字匹配(&W)"), this);
    m_pWholeWord->setObjectName(QStringLiteral("1040"));
    m_pMatchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), this);
    m_pMatchCase->setObjectName(QStringLiteral("1041"));
    grid->addWidget(m_pWholeWord, 1, 0);
    grid->addWidget(m_pMatchCase, 2, 0);
    auto* direction = new QGroupBox(QStringLiteral("方向"), this);
    auto* row = new QHBoxLayout(direction);
    m_pUp = new QRadioButton(QStringLiteral("向上(&U)"), direction);
    m_pUp->setObjectName(QStringLiteral("1056"));
    m_pDown = new QRadioButton(QStringLiteral("向下(&D)"), direction);
    m_pDown->setObjectName(QStringLiteral("1057"));
    row->addWidget(m_pUp);
    row->addWidget(m_pDown);
    // Spans rows 1 and 2, beside the two check boxes.
    grid->addWidget(direction, 1, 1, 2, 1);
    auto* next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("1"));
    // Enter in the text field presses this button.
    next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(next, 0, 3);
    grid->addWidget(cancel, 1, 3);
    connect(next, &QPushButton::clicked, this, [this] { RequestFindNext(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pText, &QLineEdit::textChanged, this,
            [next](const QString& text) { next->setEnabled(!text.isEmpty()); });
    // The field starts empty and setText with an empty string emits no textChanged, so the first
    // disabled state must be set here.
    next->setEnabled(false);
}

bool CFindReplaceDialog::Create(const std::string& findWhat, unsigned flags, std::function<void()> notify)
{
    m_notify = std::move(notify);
    m_pText->setText(QString::fromStdString(findWhat));
    // Flags of 0x5 mean downward and match case, with whole word off. Without FR_DOWN the upward
    // button is checked.
    m_pWholeWord->setChecked((flags & FR_WHOLEWORD) != 0);
    m_pMatchCase->setChecked((flags & FR_MATCHCASE) != 0);
    ((flags & FR_DOWN) ? m_pDown : m_pUp)->setChecked(true);
    show();
    return true;
}

std::string CFindReplaceDialog::GetFindString() const { return m_pText->text().toStdString(); }
bool CFindReplaceDialog::SearchDown() const { return m_pDown->isChecked(); }
bool CFindReplaceDialog::MatchCase() const { return m_pMatchCase->isChecked(); }
bool CFindReplaceDialog::MatchWholeWord() const { return m_pWholeWord->isChecked(); }

void CFindReplaceDialog::RequestFindNext()
{
    Notify(true, false);
}

// The cancel button, Escape and the window's close button reach this through reject, so one
// override covers them. The base call comes first, so the dialog is already hidden when the owner
// hears of the closing.
void CFindReplaceDialog::done(int result)
{
    QDialog::done(result);
    Notify(false, true);
}

void CFindReplaceDialog::Notify(bool findNext, bool terminating)
{
    // Both flags are set before the call because the owner reads them inside it.
    m_bFindNext = findNext;
    m_bTerminating = terminating;
    // The owner may delete the dialog from the notice: it goes by deleteLater.
    if (m_notify)
        m_notify();
    // This writes to the dialog after the callback, so the object must outlive the call. The
    // terminating flag is left set after the closing notice.
    m_bFindNext = false;
}
