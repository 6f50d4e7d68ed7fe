/*
 * Reads a whole text file, decodes it and shows it in a read-only window that stays open after the
 * call returns.
 */
#include "client/document/GuideTextWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "platform/text/Text.h"

bool ShowGuideTextWindow(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One invalid UTF-8 sequence discards the first decoding, and the raw bytes are converted
    // again as GBK.
    if (utf8.hasError())
        text = QString::fromStdString(Text::GbkToUtf8(std::string_view(bytes.constData(), bytes.size())));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    auto* window = new QDialog(QApplication::activeWindow());
    window->setObjectName(QStringLiteral("FillingGuide"));
    // show() returns at once and no pointer is kept, so the dialog must delete itself on closing;
    // its layout and child widgets go with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("填报说明"));
    auto* layout = new QVBoxLayout(window);
    auto* view = new QPlainTextEdit(text, window);
    view->setObjectName(QStringLiteral("guide"));
    view->setReadOnly(true);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(window);
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    layout->addWidget(buttons);
    window->resize(600, 450);
    window->show();
    return true;
}
