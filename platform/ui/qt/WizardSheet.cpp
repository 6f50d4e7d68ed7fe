/*
 * Drives a QWizard through three custom buttons in place of its built-in ones, so that the sheet
 * decides which are enabled. m_bNextEnabled holds the state of the current page and m_bFinishOnly
 * marks the end, when finishing is all that is left; UpdateButtons turns both into button states.
 */
#include "platform/ui/qt/WizardSheet.h"

#include <QAbstractButton>
#include <QPushButton>

#include "platform/ui/MessageSink.h"

CWizardSheet::CWizardSheet(QWidget* parent)
    : QWizard(parent), m_pBack(new QPushButton(QStringLiteral("< 上一步(&B)"), this)),
      m_pNext(new QPushButton(QStringLiteral("下一步(&N) >"), this)), m_pFinish(new QPushButton(QStringLiteral("完成"), this))
{
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setOption(QWizard::HaveCustomButton1);
    setOption(QWizard::HaveCustomButton2);
    setOption(QWizard::HaveCustomButton3);
    m_pBack->setObjectName(QStringLiteral("12323"));
    m_pNext->setObjectName(QStringLiteral("12324"));
    m_pFinish->setObjectName(QStringLiteral("12325"));
    setButton(QWizard::CustomButton1, m_pBack);
    setButton(QWizard::CustomButton2, m_pNext);
    setButton(QWizard::CustomButton3, m_pFinish);
    setButtonText(QWizard::CancelButton, QStringLiteral("取消"));
    button(QWizard::CancelButton)->setObjectName(QStringLiteral("2"));
    setButtonLayout({QWizard::Stretch, QWizard::CustomButton1, QWizard::CustomButton2, QWizard::CustomButton3,
                     QWizard::CancelButton});
    connect(m_pBack, &QPushButton::clicked, this, [this] { back(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] {
        if (!m_bFinishOnly)
            next();
    });
    connect(m_pFinish, &QPushButton::clicked, this, [this] {
        if (m_bFinishOnly)
            accept();
    });
    // A page met again going back was not initialised: "下一步" is its own.
    connect(this, &QWizard::currentIdChanged, this, [this](int) {
        // Going forward, initializePage runs before this signal, so a page's own
        // SetNextEnabled(false) is kept; going back it does not run, and the button is enabled
        // again.
        if (!m_bPageInitialized)
            m_bNextEnabled = true;
        m_bPageInitialized = false;
        UpdateButtons();
    });
}

void CWizardSheet::initializePage(int id)
{
    // Set before the base call, because the page may call SetNextEnabled(false) while it
    // initialises.
    m_bNextEnabled = true;
    m_bPageInitialized = true;
    QWizard::initializePage(id);
    UpdateButtons();
}

void CWizardSheet::SetFinishOnly()
{
    m_bFinishOnly = true;
    // Enables the finish button first, since a disabled one takes no focus.
    UpdateButtons();
    m_pFinish->setDefault(true);
    m_pFinish->setFocus();
}

void CWizardSheet::SetNextEnabled(bool enabled)
{
    m_bNextEnabled = enabled;
    UpdateButtons();
}

void CWizardSheet::UpdateButtons()
{
    const bool first = currentId() == startId();
    m_pBack->setVisible(!first);
    m_pBack->setEnabled(!first && !m_bFinishOnly);
    m_pNext->setEnabled(!m_bFinishOnly && m_bNextEnabled);
    m_pNext->setDefault(!m_bFinishOnly);
    m_pFinish->setEnabled(m_bFinishOnly);
    if (QAbstractButton* cancel = button(QWizard::CancelButton))
        cancel->setEnabled(!m_bFinishOnly);
}

void CWizardSheet::done(int result)
{
    // QWizard::done would validate the current page again and could refuse to close; a finished
    // sheet skips that.
    if (result == QDialog::Accepted && m_bFinishOnly)
        QDialog::done(result);
    else
        QWizard::done(result);
}

int CWizardSheet::DoModal()
{
    // Lets the same sheet run again after a finished run.
    m_bFinishOnly = false;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
