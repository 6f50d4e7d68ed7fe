// Receiving a file: bytes gather into the header text until a header is
// complete, then go into the file being received until the announced length
// has arrived. A file that cannot be kept has its content read and dropped,
// so the next header is found where it starts.

#include <algorithm>

#include "modem/TransferView.h"
#include "modem/WireFormat.h"
#include "modem/ZandrelTransfer.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace {

std::string CannotCreateText(const std::string& name)
{
    return "创建文件" + name + "失败\n请确定目录下没有同名文件且磁盘有足够空间!";
}

}  // namespace

void CZandrelTransfer::ReceiveChunk(QByteArray chunk)
{
    ReceiveJob& job = m_receive;
    while (!chunk.isEmpty()) {
        if (job.drop > 0) {
            const qsizetype take = static_cast<qsizetype>(std::min<std::int64_t>(job.drop, chunk.size()));
            job.drop -= take;
            chunk.remove(0, take);
            continue;
        }
        if (job.Receiving()) {
            const qsizetype take = std::max<qsizetype>(std::min<qsizetype>(chunk.size(), job.expected - job.received), 0);
            const bool written = job.Write(chunk.constData(), take);
            chunk.remove(0, take);
            if (!written) {
                FailReceive(kTransferFailed);
                continue;
            }
            m_view.ShowProgress(job.received);
            CompleteIfDone();
            continue;
        }
        job.header.append(chunk);
        chunk = TakeHeader();
    }
}

// Looks at the header text; returns the bytes that follow a header found
// in it (content of the new file, or the start of what comes next).
QByteArray CZandrelTransfer::TakeHeader()
{
    QByteArray& text = m_receive.header;
    Wire::Header header;
    const Wire::Scan scan = Wire::ScanHeader(text, header);
    if (scan == Wire::Scan::Incomplete) {
        if (text.size() > Wire::kHeaderKeep)
            text = text.right(Wire::kHeaderKeep);
        return {};
    }
    QByteArray rest = text.mid(header.content);
    text.clear();
    std::int32_t length = 0;
    if (scan == Wire::Scan::Damaged || !Wire::ParseLength(header.length, length)) {
        // Without a length there is no telling where the content ends.
        MessageBox(kTransferFailed, {}, MB_OK | MB_ICONWARNING);
        return rest;
    }
    return StartFile(header.name, length, std::move(rest));
}

QByteArray CZandrelTransfer::StartFile(const std::string& gbkName, std::int32_t length, QByteArray rest)
{
    m_view.ShowProgressRange(length);
    m_view.ShowProgress(0);
    std::string name;
    const bool storable = Wire::StorableName(gbkName, name);
    if (!storable || !m_receive.Open(m_settings.saveFolder, name, length)) {
        if (!storable)
            name = Text::GbkToUtf8(gbkName);
        MessageBox(CannotCreateText(name), {}, MB_OK | MB_ICONERROR);
        m_receive.drop = length;
        return rest;
    }
    m_view.ShowButtons(false, false, true);
    m_view.ShowTransferring(true);
    m_view.ShowStatus("正在传输文件:" + name);
    CompleteIfDone();
    return rest;
}

void CZandrelTransfer::CompleteIfDone()
{
    ReceiveJob& job = m_receive;
    if (!job.Complete())
        return;
    const bool kept = job.Keep();
    job.header.clear();
    m_view.ShowButtons(false, true, true);
    m_view.ShowTransferring(false);
    if (!kept) {
        // The name was taken while the file came, or the disk gave out.
        MessageBox(CannotCreateText(job.name), {}, MB_OK | MB_ICONERROR);
        return;
    }
    m_view.ShowStatus("文件" + job.name + "传输完毕!");
}

void CZandrelTransfer::FailReceive(const std::string& message)
{
    ReceiveJob& job = m_receive;
    if (job.Receiving()) {
        job.drop = std::max<std::int64_t>(job.drop, static_cast<std::int64_t>(job.expected) - job.received);
        // Half a file is no file: it goes, so a new try can take the name.
        job.Discard();
        m_view.ShowButtons(false, m_bConnected, m_bConnected);
        m_view.ShowTransferring(false);
    }
    if (!message.empty())
        MessageBox(message, {}, MB_OK | MB_ICONWARNING);
}
