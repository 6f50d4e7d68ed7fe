/*
 * Shows a dialog that runs one command on a chosen file and displays its output. The start button
 * leads to Start, which asks the command for a runner, runs it and appends a closing line.
 * m_pRedirect is non-null just while a runner exists; the controls, the stop button and closing
 * all go by it. DoModal copies the title, label and file into the widgets before the dialog opens.
 */
#include "asset/commonlib/maintenance/DlgRun.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "asset/commonlib/maintenance/Redirect.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace Tessilon {

namespace {

QPushButton* DlgRunButton(QWidget* parent, const char* text, const char* id)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(id));
    // In a dialog Qt makes push buttons automatic defaults, so Enter in the file field could
    // otherwise press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CDlgRun::CommandRun::~CommandRun() = default;

CDlgRun::CDlgRun(QWidget* parent) : CDlgRun(parent, 153) {}

CDlgRun::CDlgRun(QWidget* parent, int templateId) : QDialog(parent)
{
    Build(templateId);
}

CDlgRun::~CDlgRun() = default;

void CDlgRun::Build(int templateId)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(QStringLiteral("运行"));
    auto* rows = new QVBoxLayout(this);
    m_pRows = new QVBoxLayout();
    rows->addLayout(m_pRows);
    m_pLabel = new QLabel(QStringLiteral("文件："), this);
    m_pLabel->setObjectName(QStringLiteral("1025"));
    m_pRows->addWidget(m_pLabel);
    auto* fileRow = new QHBoxLayout();
    m_pFile = new QLineEdit(this);
    m_pFile->setObjectName(QStringLiteral("1022"));
    m_pBrowse = DlgRunButton(this, "...", "1024");
    fileRow->addWidget(m_pFile, 1);
    fileRow->addWidget(m_pBrowse);
    m_pRows->addLayout(fileRow);
    auto* buttons = new QHBoxLayout();
    m_pStart = DlgRunButton(this, "开始(&R)", "1023");
    m_pStop = DlgRunButton(this, "停止(&S)", "1021");
    m_pStop->setEnabled(false);
    m_pClose = DlgRunButton(this, "关闭(&C)", "2");
    buttons->addStretch(1);
    buttons->addWidget(m_pStart);
    buttons->addWidget(m_pStop);
    buttons->addWidget(m_pClose);
    m_pOutput = new QPlainTextEdit(this);
    m_pOutput->setObjectName(QStringLiteral("1026"));
    m_pOutput->setReadOnly(true);
    m_pOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    rows->addWidget(m_pOutput, 1);
    rows->addLayout(buttons);
    // Template 153 opens at 602 by 354, any other at 680 by 402.
    resize(templateId == 153 ? 602 : 680, templateId == 153 ? 354 : 402);

    connect(m_pStart, &QPushButton::clicked, this, [this] { OnBnClickedButtonRun(); });
    connect(m_pStop, &QPushButton::clicked, this, [this] { OnBnClickedButtonStop(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBnClickedButtonFile(); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { reject(); });
    // The start button depends on the field having text, so typing and the file chooser's setText
    // both refresh the controls.
    connect(m_pFile, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
}

int CDlgRun::DoModal()
{
    // The title set while building is only a placeholder, replaced here by m_strTitle, so callers
    // set the texts before DoModal.
    OnInitDialog();
    return exec();
}

void CDlgRun::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(m_strTitle));
    m_pLabel->setText(QString::fromStdString(m_strLabel));
    m_pFile->setText(QString::fromStdString(m_strFile));
    UpdateControls();
}

void CDlgRun::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_bShow)
        hide();
}

void CDlgRun::reject()
{
    // No closing while a run is in progress: the runner lives on this
    // dialog's stack frame.
    if (!m_pRedirect)
        QDialog::reject();
}

// Copies one way, from the field to m_strFile; the opposite direction is in OnInitDialog.
void CDlgRun::UpdateData()
{
    m_strFile = m_pFile->text().toStdString();
}

void CDlgRun::OnBnClickedButtonFile()
{
    UpdateData();
    FileDialogRequest request;
    request.open = m_bOpenFile;
    request.defaultExt = m_strDefExt;
    request.fileName = m_strFile;
    request.filter = m_strFilter;
    std::string path;
    // Cancelling the chooser leaves the typed name as it was.
    if (GetFileName(request, path))
        m_pFile->setText(QString::fromStdString(path));
}

void CDlgRun::OnBnClickedButtonRun()
{
    if (m_pFile->text().isEmpty()) {
        MessageBox("请选择文件。");
        return;
    }
    UpdateData();
    m_pOutput->setPlainText(QString::fromStdString(m_strTitle + "...\n"));
    // Set before Start so that the controls keep the start button disabled even after the runner
    // is gone, whether the run succeeded or not.
    m_bStarted = true;
    Start(true);
    // Start refreshes the controls while the runner still exists; this second call, after its
    // release, enables the file field and the close button again.
    UpdateControls();
}

void CDlgRun::OnBnClickedButtonStop()
{
    if (m_pRedirect)
        m_pRedirect->Stop();
}

void CDlgRun::AppendClosing(const char* text)
{
    const QString now = m_pOutput->toPlainText();
    // Puts the closing text on its own line: after "abc" a line break is added first, after
    // "abc\n" or an empty output none.
    AppendToEdit(m_pOutput, (now.isEmpty() || now.endsWith(QLatin1Char('\n')) ? "" : "\n") + std::string(text));
}

// Gives true only for a run with result 0; no command, a refused file and a failed run all give
// false. With updateUi off neither the controls nor the closing line are touched.
bool CDlgRun::Start(bool updateUi)
{
    if (!m_pCommand)
        return false;
    // NewCommand hands over a runner that this pointer then owns.
    m_pRedirect.reset(m_pCommand->NewCommand(m_strFile.c_str()));
    if (updateUi)
        UpdateControls();
    // A refusing command has written its reason to the output itself, so no closing line is added.
    if (!m_pRedirect)
        return false;
    const int result = m_pRedirect->Run();
    if (updateUi)
        AppendClosing(result == 0 ? "完成。" : "失败。");
    // Released only after the result is shown; until then reject ignores Esc and the close button.
    m_pRedirect.reset();
    return result == 0;
}

void CDlgRun::UpdateControls()
{
    const bool running = m_pRedirect != nullptr;
    m_pFile->setEnabled(!running);
    m_pBrowse->setEnabled(!running);
    // Needs all three: no runner, no earlier start in this dialog, and a file name.
    m_pStart->setEnabled(!running && !m_bStarted && !m_pFile->text().isEmpty());
    m_pStop->setEnabled(running);
    m_pClose->setEnabled(!running);
}

}  // namespace Tessilon
