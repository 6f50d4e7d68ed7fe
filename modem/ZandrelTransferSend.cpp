// Sending a file: the header, then blocks of the output buffer's size, each
// written once the line is ready and followed by a wait until it has
// drained. The waits are steps of a single-shot timer, so the window that
// shows the transfer keeps taking input (the abort question among it) while
// the line is down.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modem/SendJob.h"
#include "modem/TransferView.h"
#include "modem/WireFormat.h"
#include "modem/ZandrelTransfer.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace {

// More misses than this end the send.
constexpr int kLineMisses = 20;
const char kNoResponse[] = "远程主机没有反应，中止传输";

std::string BaseName(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

SendJob::~SendJob()
{
    if (fd >= 0)
        ::close(fd);
}

void CZandrelTransfer::StartSend(const std::string& path)
{
    m_bAbort = false;
    auto job = std::make_unique<SendJob>();
    job->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info {};
    int failure = job->fd < 0 ? errno : 0;
    if (!failure && fstat(job->fd, &info) != 0)
        failure = errno;
    if (!failure && S_ISDIR(info.st_mode))
        failure = EISDIR;
    else if (!failure && !S_ISREG(info.st_mode))
        failure = EINVAL;
    if (failure) {
        MessageBox("不能打开文件" + path + "：" + std::strerror(failure), {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The length goes on the wire as a signed 32-bit number.
    if (info.st_size > 0x7FFFFFFF) {
        MessageBox("文件" + path + "超过2GB，不能传输", {}, MB_OK | MB_ICONERROR);
        return;
    }
    fcntl(job->fd, F_SETFL, fcntl(job->fd, F_GETFL) & ~O_NONBLOCK);
    job->name = BaseName(path);
    job->gbkName = Text::Utf8ToGbk(job->name);
    job->length = info.st_size;
    job->blockSize = m_comm.GetOutBufferSize();
    job->fullBlocks = job->length / job->blockSize;
    job->rest = job->length % job->blockSize;
    m_send = std::move(job);
    m_view.ShowButtons(false, false, true);
    m_view.ShowTransferring(true);
    m_sendTimer.start(0);
}

bool CZandrelTransfer::LineReady()
{
    return m_comm.GetCTSHolding() && m_comm.GetCDHolding();
}

void CZandrelTransfer::LineMissed()
{
    if (++m_send->misses > kLineMisses) {
        EndSend(kNoResponse);
        return;
    }
    m_sendTimer.start(m_options.lineInterval);
}

void CZandrelTransfer::SendStep()
{
    if (!m_send)
        return;
    SendJob& job = *m_send;
    switch (job.phase) {
    case SendJob::Phase::LineForHeader:
        if (!LineReady())
            return LineMissed();
        for (const QByteArray& piece : Wire::HeaderPieces(job.gbkName, job.length))
            m_comm.Output(piece);
        m_view.ShowProgressRange(static_cast<int>(job.length));
        m_view.ShowProgress(0);
        m_view.ShowStatus("正在传输文件:" + job.name);
        return NextBlock();
    case SendJob::Phase::LineForBlock:
        if (!LineReady())
            return LineMissed();
        m_comm.Output(job.block);
        job.bytesSent += job.block.size();
        m_view.ShowProgress(static_cast<int>(job.bytesSent));
        job.block.clear();
        job.phase = SendJob::Phase::Drain;
        job.drained = 0;
        return SendStep();
    case SendJob::Phase::Drain:
        if (m_bAbort)
            return EndSend(kTransferFailed);
        if (m_comm.GetOutBufferCount() == 0) {
            // The next block in a step of its own, so the window and the
            // line are served between blocks.
            job.phase = SendJob::Phase::Next;
            m_sendTimer.start(0);
            return;
        }
        // The drain may take as long as a line wait: 21 intervals.
        job.drained += std::max(m_options.drainInterval, 1);
        if (job.drained > kLineMisses * m_options.lineInterval)
            return EndSend(kNoResponse);
        m_sendTimer.start(m_options.drainInterval);
        return;
    case SendJob::Phase::Next:
        return NextBlock();
    }
}

void CZandrelTransfer::NextBlock()
{
    SendJob& job = *m_send;
    if (m_bAbort)
        return EndSend(kTransferFailed);
    std::int64_t size = 0;
    if (job.blocksSent < job.fullBlocks) {
        size = job.blockSize;
        ++job.blocksSent;
    } else if (job.rest > 0 && !job.restSent) {
        size = job.rest;
        job.restSent = true;
    } else {
        const std::string name = job.name;
        EndSend({});
        m_view.ShowStatus("文件" + name + "传输完毕");
        return;
    }
    job.block.resize(static_cast<qsizetype>(size));
    qsizetype got = 0;
    while (got < job.block.size()) {
        ssize_t n = ::read(job.fd, job.block.data() + got, static_cast<size_t>(job.block.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Shortened or unreadable while being sent: the peer would wait
            // for bytes that never come.
            return EndSend(kTransferFailed);
        }
        got += n;
    }
    job.phase = SendJob::Phase::LineForBlock;
    job.misses = 0;
    SendStep();
}

void CZandrelTransfer::EndSend(const std::string& failure)
{
    m_sendTimer.stop();
    m_send.reset();
    m_bAbort = false;
    if (m_bConnected) {
        m_view.ShowButtons(false, true, true);
    } else {
        m_view.ShowButtons(m_comm.GetPortOpen(), false, false);
    }
    m_view.ShowTransferring(false);
    if (!failure.empty())
        MessageBox(failure, {}, MB_OK | MB_ICONWARNING);
}
