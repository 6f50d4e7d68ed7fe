// Receiving a file: bytes gather into the header text until a header is
// complete, then go into a new file in the save folder until the announced
// length has arrived. A file that cannot be kept has its content read and
// dropped, so the next header is found where it starts.

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "modem/WireFormat.h"
#include "modem/ZandrelDlg.h"
#include "platform/fs/WriteAll.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace {

const char kReceiveFailed[] = "文件传输失败";

}  // namespace

void CZandrelDlg::ReceiveChunk(QByteArray chunk)
{
    while (!chunk.isEmpty()) {
        if (m_nDrop > 0) {
            const qsizetype take = static_cast<qsizetype>(std::min<std::int64_t>(m_nDrop, chunk.size()));
            m_nDrop -= take;
            chunk.remove(0, take);
            continue;
        }
        if (m_bReceiving) {
            const qsizetype take = std::min<qsizetype>(chunk.size(), m_nExpected - m_nReceived);
            if (!WriteAll(m_receiveFd, chunk.constData(), static_cast<std::size_t>(std::max<qsizetype>(take, 0)))) {
                m_nReceived += static_cast<std::int32_t>(take);
                FailReceive(kReceiveFailed);
                chunk.remove(0, take);
                continue;
            }
            m_nReceived += static_cast<std::int32_t>(take);
            m_pProgress->setValue(m_nReceived);
            chunk.remove(0, take);
            CompleteIfDone();
            continue;
        }
        m_header.append(chunk);
        chunk = TakeHeader();
    }
}

// Looks at the header text; returns the bytes that follow a header found
// in it (content of the new file, or the start of what comes next).
QByteArray CZandrelDlg::TakeHeader()
{
    Wire::Header header;
    const Wire::Scan scan = Wire::ScanHeader(m_header, header);
    if (scan == Wire::Scan::Incomplete) {
        if (m_header.size() > Wire::kHeaderKeep)
            m_header = m_header.right(Wire::kHeaderKeep);
        return {};
    }
    QByteArray rest = m_header.mid(header.content);
    m_header.clear();
    std::int32_t length = 0;
    if (scan == Wire::Scan::Damaged || !Wire::ParseLength(header.length, length)) {
        // Without a length there is no telling where the content ends.
        MessageBox(kReceiveFailed, {}, MB_OK | MB_ICONWARNING);
        return rest;
    }
    return StartFile(header.name, length, std::move(rest));
}

QByteArray CZandrelDlg::StartFile(const std::string& gbkName, std::int32_t length, QByteArray rest)
{
    m_nExpected = length;
    m_nReceived = 0;
    m_pProgress->setRange(0, length);
    m_pProgress->setValue(0);
    std::string name;
    const bool storable = Wire::StorableName(gbkName, name);
    if (storable) {
        m_strReceivePath = m_settings.saveFolder + "/" + name;
        // Never over a file or a link of that name.
        m_receiveFd = ::open(m_strReceivePath.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (!storable || m_receiveFd < 0) {
        if (!storable)
            name = Text::GbkToUtf8(gbkName);
        MessageBox("创建文件" + name + "失败\n请确定目录下没有同名文件且磁盘有足够空间!", {},
                   MB_OK | MB_ICONERROR);
        m_nDrop = length;
        return rest;
    }
    m_strReceiveName = name;
    m_bReceiving = true;
    SetState(false, false, true);
    m_pTransfer->setText(QStringLiteral("中止"));
    SetStatus("正在传输文件:" + name);
    CompleteIfDone();
    return rest;
}

void CZandrelDlg::CompleteIfDone()
{
    if (!m_bReceiving || m_nReceived < m_nExpected)
        return;
    ::close(m_receiveFd);
    m_receiveFd = -1;
    m_bReceiving = false;
    m_header.clear();
    SetStatus("文件" + m_strReceiveName + "传输完毕!");
    SetState(false, true, true);
    m_pTransfer->setText(QStringLiteral("传输"));
}

void CZandrelDlg::FailReceive(const std::string& message)
{
    if (m_receiveFd >= 0) {
        ::close(m_receiveFd);
        m_receiveFd = -1;
        // Half a file is no file: it goes, so a new try can take the name.
        ::unlink(m_strReceivePath.c_str());
    }
    if (m_bReceiving) {
        m_nDrop = std::max<std::int64_t>(m_nDrop, static_cast<std::int64_t>(m_nExpected) - m_nReceived);
        m_bReceiving = false;
        SetState(false, m_bConnected, m_bConnected);
        m_pTransfer->setText(QStringLiteral("传输"));
    }
    if (!message.empty())
        MessageBox(message, {}, MB_OK | MB_ICONWARNING);
}
