/*
 * Shows a plain text in a read-only dialog, and supplies two callbacks that stream bytes between a
 * buffer and a C file. The dialog is built once with its object, and DoModal refreshes its content
 * on each run.
 */
#include "client/tableviews/DlgInfo.h"

#include <cstdio>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"

namespace Quarne {

struct CDlgInfo::Window {
    TableDialog dialog;
    QTextEdit* text;

    Window(QWidget* parent)
        : dialog(parent, "470", QStringLiteral("信息"), [this] { dialog.Close(QDialog::Accepted); }),
          text(new QTextEdit(&dialog))
    {
        text->setObjectName(QStringLiteral("1429"));
        text->setReadOnly(true);
        text->setAcceptRichText(false);
        auto* close = new QPushButton(QStringLiteral("关闭"), &dialog);
        close->setObjectName(QStringLiteral("2"));
        QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(text, 1);
        layout->addLayout(buttons);
        dialog.resize(480, 360);
    }
};

CDlgInfo::CDlgInfo(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent)) {}

CDlgInfo::~CDlgInfo() = default;

QDialog* CDlgInfo::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgInfo::DoModal()
{
    Window& w = *m_pWindow;
    // Caption and text are copied into the controls here, so changes to the fields while the
    // dialog is open do not show.
    w.dialog.setWindowTitle(QString::fromStdString(m_strCaption));
    // Set as plain text, so markup such as "<b>" appears literally.
    w.text->setPlainText(QString::fromStdString(m_strText));
    return w.dialog.Run();
}

unsigned long ReadFileStreamCallback(std::uintptr_t cookie, unsigned char* buffer, long size, long* count)
{
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    // A null file or buffer, or a size below 1, reads nothing. A 10-byte file read with size 4
    // gives counts of 4, 4, 2 and then 0; the return value is 0 throughout.
    const std::size_t read = file && buffer && size > 0 ? std::fread(buffer, 1, static_cast<std::size_t>(size), file) : 0;
    if (count)
        *count = static_cast<long>(read);
    return 0;
}

unsigned long WriteFileStreamCallback(std::uintptr_t cookie, const unsigned char* buffer, long size, long* count)
{
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    // A size of zero or less asks for nothing and so succeeds. With a null file and size 8,
    // written is 0 against 8 wanted, and the result is 1.
    const std::size_t wanted = size > 0 ? static_cast<std::size_t>(size) : 0;
    const std::size_t written = file && buffer && wanted ? std::fwrite(buffer, 1, wanted, file) : 0;
    if (count)
        *count = static_cast<long>(written);
    return written == wanted ? 0 : 1;
}

}  // namespace Quarne
