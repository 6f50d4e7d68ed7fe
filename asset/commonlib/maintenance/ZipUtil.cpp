/*
 * Compresses files while showing progress, and asks the user when an archive needs another disk.
 * ZipFiles gives the callback's Compress three functions: one shows the message, one applies
 * progress messages, one lets Qt handle waiting events. Notify posts the position held in
 * m_uFinishedBytes, which CallbackEnd moves on.
 */
#include "asset/commonlib/maintenance/ZipUtil.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "common/zipworker/ZipWorkerProgress.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipException.h"
#include "platform/zip/ZipPlatform.h"

using ZipWorker::ZipWorkerMessage;

namespace Tessilon {

namespace {

void AssetZipPumpEvents()
{
    // User input is held back, so a click cannot start something else in the middle of the run.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Deletes the file on the disk; an empty path fails without a message.
bool AssetZipDeleteFile(const std::string& path)
{
    if (path.empty())
        return false;
    try {
        return ZipPlatform::RemoveFile(path, true);
    } catch (const CZipException&) {
        MessageBox(Format("不能删除文件 %s。", path.c_str()), {}, MB_OK | MB_ICONSTOP);
        return false;
    }
}

} // namespace

std::string GroupDigitsBySpaces(std::int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right so that earlier positions stay valid: "1234567" gets a space at 4, then
    // at 1, giving "1 234 567". Three digits or fewer start at 0 or below and stay whole.
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), " ");
    return value < 0 ? "-" + digits : digits;
}

CZipUtil::CMultiThreadCallback::CMultiThreadCallback() = default;
CZipUtil::CMultiThreadCallback::~CMultiThreadCallback() = default;

bool CZipUtil::CMultiThreadCallback::Notify(std::int64_t)
{
    // False once the abort flag is set, and then no position is posted.
    if (m_abort.load())
        return false;
    PostPos(m_uFinishedBytes);
    return true;
}

void CZipUtil::CMultiThreadCallback::CallbackEnd()
{
    m_uFinishedBytes += m_uTotalToProcess;
    PostPos(m_uFinishedBytes);
}

CZipUtil::CChangeDisks::~CChangeDisks() = default;

bool CZipUtil::CChangeDisks::Notify(std::int64_t code)
{
    std::string reason;
    // A positive code is itself the number of bytes needed; codes without a branch here leave the
    // reason empty.
    if (code > 0)
        reason = Format("最少需要 %s 字节。", GroupDigitsBySpaces(code).c_str());
    else if (code == -2)
        reason = Format("文件 %s 已经存在。要删除这个文件吗？", m_szExternalFile.c_str());
    else if (code == -3)
        reason = "插入的磁盘可能有写保护。请换一张磁盘。";
    else if (code == -4)
        reason = "不能在插入的磁盘上创建文件。";
    const std::string text = Format("请插入第 %d 张磁盘。\n%s", m_uDiskNeeded, reason.c_str());
    if (code != -2)
        return MessageBox(text, {}, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    // Yes and No both go on, but only Yes deletes the file; Cancel gives false.
    const int answer = MessageBox(text, {}, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        AssetZipDeleteFile(m_szExternalFile);
    return true;
}

CZipUtil::CZipUtil() = default;
CZipUtil::~CZipUtil() = default;

bool CZipUtil::ZipFiles(std::string archivePath, const std::vector<std::string>* sources, QProgressBar* bar,
                        QWidget* statusWindow)
{
    // Clears an abort left from an earlier run, which would make the first Notify return false.
    m_callback.m_abort = false;
    ZipWorker::ZipWorkerProgress progress(bar, m_dlg);
    auto ready = [&] {
        // With a bar given, the message goes to the label's text or the widget's title, and no
        // dialog is opened.
        if (bar) {
            if (auto* label = qobject_cast<QLabel*>(statusWindow))
                label->setText(QString::fromStdString(m_strMessage));
            else if (statusWindow)
                statusWindow->setWindowTitle(QString::fromStdString(m_strMessage));
            return;
        }
        progress.OpenDialog(m_strMessage);
    };
    auto apply = [&](const ZipWorkerMessage& message) { progress.Apply(message); };
    return m_callback.Compress(archivePath, sources ? *sources : std::vector<std::string>{}, true, ready, apply,
                               AssetZipPumpEvents);
}

} // namespace Tessilon
