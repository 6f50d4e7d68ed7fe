/*
 * Implements the clipboard interface over the Qt system clipboard. Writes collect in a pending
 * QMimeData that Empty creates and Close hands over in one piece, while reads go straight to the
 * system clipboard and do not see pending data. Plain text is treated apart, because Qt can supply
 * it from other formats.
 */
#include "platform/ui/qt/ClipboardQt.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace {

constexpr const char kQtClipboardText[] = "text/plain";

const QMimeData* QtClipboardCurrent()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

}  // namespace

QtClipboard::QtClipboard() = default;

QtClipboard::~QtClipboard() = default;

bool QtClipboard::Open()
{
    // The cast also fails for a plain QCoreApplication, which has no clipboard.
    if (m_bOpen || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    m_bOpen = true;
    m_pPending.reset();
    return true;
}

bool QtClipboard::Empty()
{
    if (!m_bOpen)
        return false;
    // A fresh object drops whatever was set before, and its presence is what permits SetData.
    m_pPending = std::make_unique<QMimeData>();
    return true;
}

bool QtClipboard::SetData(const std::string& format, const std::string& bytes)
{
    if (!m_bOpen || !m_pPending)
        return false;
    m_pPending->setData(QString::fromStdString(format),
                        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return true;
}

bool QtClipboard::HasData(const std::string& format) const
{
    const QMimeData* data = QtClipboardCurrent();
    if (!data)
        return false;
    if (format == kQtClipboardText)
        return data->hasText();
    return data->hasFormat(QString::fromStdString(format));
}

bool QtClipboard::GetData(const std::string& format, std::string& bytes) const
{
    // Clearing first leaves bytes empty on every failing return.
    bytes.clear();
    const QMimeData* data = QtClipboardCurrent();
    if (!data || !HasData(format))
        return false;
    QByteArray raw = data->data(QString::fromStdString(format));
    // Other programs offer their text under other names ("UTF8_STRING",
    // "text/plain;charset=utf-8"); Qt gathers them.
    if (raw.isEmpty() && format == kQtClipboardText)
        raw = data->text().toUtf8();
    bytes.assign(raw.constData(), static_cast<std::size_t>(raw.size()));
    return true;
}

void QtClipboard::Close()
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    // Without an Empty there is nothing to hand over, and the system clipboard keeps its contents.
    if (!m_pPending)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(m_pPending.release(), QClipboard::Clipboard);  // the clipboard owns it
    // Frees the data if there was no clipboard to take it; after release the pointer is already
    // null.
    m_pPending.reset();
}

void InstallQtClipboard()
{
    // SetClipboard takes no ownership, so the object is static to outlive this call.
    static QtClipboard clipboard;
    SetClipboard(&clipboard);
}
