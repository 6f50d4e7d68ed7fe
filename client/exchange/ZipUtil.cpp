/*
 * Shows the progress of zip work and puts the questions that come up during it. The callback
 * classes follow one protocol: Init starts an entry, Notify reports on it and returns false to
 * stop, and CallbackEnd closes it, with m_uProcessed and m_uTotalToProcess describing the current
 * entry. CompressFiles works differently: it hands functions for opening the display, applying
 * messages and pumping events to CMultiThreadCallback, whose positions are posted rather than
 * drawn directly.
 */
#include "client/exchange/ZipUtil.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "common/zipworker/ZipWorkerProgress.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipException.h"
#include "platform/zip/ZipPlatform.h"

using ZipWorker::ZipWorkerMessage;

namespace {

// Keeps windows painted while the worker runs; no command can start.
void ZipUtilPumpEvents()
{
    // Without an application object there are no events to serve. Clicks and keys are not lost:
    // they stay queued until events are processed without this flag.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A label takes the title as its text, any other widget as its window title; a null status is
// ignored.
void ZipUtilShowTitle(QWidget* status, const std::string& title)
{
    if (auto* label = qobject_cast<QLabel*>(status))
        label->setText(QString::fromStdString(title));
    else if (status)
        status->setWindowTitle(QString::fromStdString(title));
}

// The percentage of an entry done, in 64 bits (the old 32-bit product
// overflowed past 42 MB); 100 for an empty entry.
int ZipUtilPercent(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 100;
    // done is capped at total, so the result stays within 0 to 100. The division rounds down: 199
    // of 200 gives 99.
    return static_cast<int>((done >= total ? total : done) * 100 / total);
}

} // namespace

CZipUtil::CMultiThreadCallback::CMultiThreadCallback() = default;
CZipUtil::CMultiThreadCallback::~CMultiThreadCallback() = default;

// Counts bytes over the whole run: with 300 bytes in finished entries and 50 done of the current
// one it posts 350. It never asks for a stop.
bool CZipUtil::CMultiThreadCallback::Notify(std::int64_t)
{
    PostPos(m_uFinishedBytes + m_uProcessed);
    return true;
}

void CZipUtil::CMultiThreadCallback::CallbackEnd()
{
    // Adds the entry's full size, not the bytes last reported, so the next entry starts exactly at
    // the end of this one.
    m_uFinishedBytes += m_uTotalToProcess;
    PostPos(m_uFinishedBytes);
    CZipActionCallback::CallbackEnd();
}

CZipUtil::CSingleTheadProgress::CSingleTheadProgress(QProgressBar* bar) : m_pProgressBar(bar) {}
CZipUtil::CSingleTheadProgress::~CSingleTheadProgress() = default;

// The bar starts again at 0 for each entry added or extracted, and shows that entry's percentage,
// not the archive's. Other actions leave it alone, and a null bar is allowed.
void CZipUtil::CSingleTheadProgress::Init(const char* fileInArchive, const char* externalFile)
{
    CZipActionCallback::Init(fileInArchive, externalFile);
    if (m_pProgressBar && (m_iType == cbAdd || m_iType == cbExtract)) {
        m_pProgressBar->setRange(0, 100);
        m_pProgressBar->setValue(0);
        m_pProgressBar->show();
    }
}

bool CZipUtil::CSingleTheadProgress::Notify(std::int64_t)
{
    if (m_pProgressBar && (m_iType == cbAdd || m_iType == cbExtract))
        m_pProgressBar->setValue(ZipUtilPercent(m_uProcessed, m_uTotalToProcess));
    return true;
}

CZipUtil::CChangeDisks::~CChangeDisks() = default;

// Returns whether the zip work goes on. A code outside those handled leaves the reason empty, so
// the prompt then just names the disk.
bool CZipUtil::CChangeDisks::Notify(std::int64_t code)
{
    std::string reason;
    if (code > 0)
        reason = "磁盘空间不足";
    else if (code == -2)
        reason = Format("文件 %s 已经存在。要删除这个文件吗？", m_szExternalFile.c_str());
    else if (code == -3)
        reason = "插入的磁盘可能有写保护。请换一张磁盘。";
    else if (code == -4)
        reason = "不能在插入的磁盘上创建文件。";
    const std::string prompt = Format("请插入第 %d 张磁盘。\n%s", m_uDiskNeeded, reason.c_str());
    // An existing file has three outcomes: Cancel stops, Yes removes the file and goes on, No goes
    // on without removing it. RemoveExistingFile shows its own message when the removal throws.
    if (code == -2) {
        const int answer = MessageBox(prompt, {}, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES)
            RemoveExistingFile(m_szExternalFile.c_str(), true);
        return true;
    }
    return MessageBox(prompt, {}, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

CZipUtil::CSelfProgressCallback::CSelfProgressCallback(QWidget* parent, int count)
    : m_nCount(count), m_pParent(parent)
{
}

CZipUtil::CSelfProgressCallback::~CSelfProgressCallback() = default;

// Must run before the zip work, as it creates the dialog the other methods use. Each entry has 100
// steps, so 5 entries give a range of 0 to 500. The shown position starts at -1, so that with a
// single entry position 0 is already drawn.
void CZipUtil::CSelfProgressCallback::Begin(const std::string& name)
{
    m_dlg.Create(m_pParent);
    m_dlg.SetRange(0, m_nCount * 100);
    m_dlg.SetStep(1);
    m_nFinished = 0;
    m_nShownPos = -1;
    m_strName = name;
}

void CZipUtil::CSelfProgressCallback::Init(const char* fileInArchive, const char* externalFile)
{
    CZipActionCallback::Init(fileInArchive, externalFile);
    // An empty name, as UnpackTask passes, leaves the title without one: "正在解压缩数据...".
    if (m_iType == cbAdd)
        m_dlg.SetWindowText(Format("正在压缩%s数据...", m_strName.c_str()).c_str());
    else if (m_iType == cbExtract)
        m_dlg.SetWindowText(Format("正在解压缩%s数据...", m_strName.c_str()).c_str());
    m_dlg.HideCancelBtn();
}

bool CZipUtil::CSelfProgressCallback::Notify(std::int64_t)
{
    if (m_iType == cbAdd || m_iType == cbExtract) {
        // An archive of thousands of entries moves the bar by far less than
        // it shows at each block, and each move repaints it: it is given
        // the steps of its percentage, and the end.
        const int position = m_nFinished * 100 + ZipUtilPercent(m_uProcessed, m_uTotalToProcess);
        // The least step equals the entry count, which is one percent of the range. With 200
        // entries the range is 20000: halfway through the 31st entry the position is 3050, drawn
        // if the last one shown was 2850 or lower.
        if (position >= m_nCount * 100 || std::abs(position - m_nShownPos) >= std::max(1, m_nCount)) {
            m_dlg.SetPos(position);
            m_nShownPos = position;
        }
    }
    // Checked on every call, even when the bar did not move, so a cancel need not wait for the
    // next step.
    if (m_dlg.CheckCancelButton()) {
        CloseDialog();
        return false;
    }
    return true;
}

void CZipUtil::CSelfProgressCallback::CallbackEnd()
{
    // Moves the base of the position on by 100: after three entries the next one starts at 300.
    ++m_nFinished;
    CZipActionCallback::CallbackEnd();
}

void CZipUtil::CSelfProgressCallback::CloseDialog()
{
    m_dlg.DestroyWindow();
    if (m_pParent)
        m_pParent->update();
    // Forgotten after the first close, so a second call, as from UnpackTask after a cancel, does
    // not update the parent again.
    m_pParent = nullptr;
}

CZipUtil::CZipUtil() = default;
CZipUtil::~CZipUtil() = default;

bool CZipUtil::CompressFiles(const std::string& archive, const std::vector<std::string>& files, QProgressBar* bar,
                             QWidget* status)
{
    ZipWorker::ZipWorkerProgress progress(bar, m_dlg);
    // With a bar the title goes to the status widget; without one a dialog is opened. These
    // functions capture locals by reference, so they are valid only until Compress returns.
    auto ready = [&] {
        if (bar) {
            ZipUtilShowTitle(status, m_strTitle);
            return;
        }
        progress.OpenDialog(m_strTitle);
    };
    auto apply = [&](const ZipWorkerMessage& message) { progress.Apply(message); };
    m_callback.m_strLinkedFilesInside = m_strLinkedFilesInside;
    return m_callback.Compress(archive, files, true, ready, apply, ZipUtilPumpEvents);
}

// Returns false for a null or empty path without a message. showMessage matters when RemoveFile
// throws; otherwise its result is passed on as it is.
bool RemoveExistingFile(const char* path, bool showMessage)
{
    if (!path || !*path)
        return false;
    try {
        return ZipPlatform::RemoveFile(path, true);
    } catch (const CZipException&) {
        if (showMessage)
            MessageBox(Format("不能删除文件 %s。", path), {}, MB_OK | MB_ICONERROR);
        return false;
    }
}
