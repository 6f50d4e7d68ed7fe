/*
 * Runs one archive job on a worker thread and relays its messages to the thread that called
 * Compress. Compress resets the shared state, starts the thread, lets the front-end prepare and
 * only then gives the start signal. Work collects the entries, writes the archive and posts a
 * range, positions and an end through Post; Compress takes them with TakeMessages, hands them to
 * apply and pumps in between. The mutex guards the queue and the start and wake flags, while the
 * job's settings are stored before the thread exists. The loop in Compress stops only at the end
 * message.
 */
#include "common/zipworker/ZipWorker.h"

#include <climits>
#include <thread>

#include "common/zipworker/ZipEntries.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipException.h"

namespace ZipWorker {

int ScaledBarValue(std::uint64_t value, std::uint64_t total)
{
    // Value and total are halved equally often, until the total fits an int: a total of 3000000000
    // needs one shift and becomes 1500000000. A value beyond the total could still be too large,
    // hence the clamp below.
    unsigned shift = 0;
    while ((total >> shift) > static_cast<std::uint64_t>(INT_MAX))
        ++shift;
    const std::uint64_t scaled = value >> shift;
    return scaled > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(scaled);
}

ZipWorkerCallback::ZipWorkerCallback() = default;
ZipWorkerCallback::~ZipWorkerCallback() = default;

void ZipWorkerCallback::Post(ZipWorkerMessage message)
{
    // A position comes with every block the archive reads (a few kilobytes):
    // waking the calling thread for each costs the worker a system call and
    // the caller a pump per block. Positions wait for the caller's next look
    // at the queue instead, and one not yet taken gives way to the next;
    // the other messages wake it at once.
    const bool position = message.kind == ZipWorkerMessage::SetPos;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the last message may be replaced. A position after a range is appended, so messages
        // of different kinds keep their order.
        if (position && !m_queue.empty() && m_queue.back().kind == ZipWorkerMessage::SetPos)
            m_queue.back() = std::move(message);
        else
            m_queue.push_back(std::move(message));
        if (!position)
            m_bWake = true;
    }
    if (!position)
        m_changed.notify_all();
}

void ZipWorkerCallback::PostPos(std::uint64_t position)
{
    ZipWorkerMessage message;
    message.kind = ZipWorkerMessage::SetPos;
    message.high = position;
    Post(std::move(message));
}

bool ZipWorkerCallback::WaitStart()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers a start signalled before the worker gets here, as well as spurious
    // wakeups.
    m_changed.wait(lock, [this] { return m_bStart; });
    return true;
}

bool ZipWorkerCallback::TakeMessages(std::deque<ZipWorkerMessage>& out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Queued positions do not satisfy the predicate, so they are picked up when the interval runs
    // out or another kind of message arrives.
    m_changed.wait_for(lock, m_pumpInterval, [this] { return m_bWake; });
    m_bWake = false;
    // The swap hands the caller's old content to the queue, so out must come in empty; Compress
    // clears it after each round.
    out.swap(m_queue);
    return !out.empty();
}

void ZipWorkerCallback::Work()
{
    WaitStart();
    ZipWorkerMessage end;
    end.kind = ZipWorkerMessage::End;
    CZipArchive archive;
    try {
        archive.Open(m_strArchive, CZipArchive::zipCreate);
        // Element 0 is only the root, so fewer than two elements name nothing to pack.
        if (m_files.size() < 2) {
            // The archive is dropped: a list with nothing to pack leaves no file.
            archive.Close(1);
            end.text = "没有文件可压缩";
            Post(std::move(end));
            return;
        }
        ZipEntryList list;
        std::string error;
        // A cancel leaves error empty, so the end goes out with no text and Compress shows
        // nothing.
        if (!CollectZipEntries(m_files, m_bRecurse, m_abort, list, error, m_strLinkedFilesInside)) {
            archive.Close(1);
            if (!error.empty())
                end.text = Format("压缩文件失败： %s", error.c_str());
            Post(std::move(end));
            return;
        }
        m_uTotalBytes = list.total;
        m_uFinishedBytes = 0;
        ZipWorkerMessage range;
        range.kind = ZipWorkerMessage::SetRange;
        range.high = list.total;
        Post(std::move(range));
        if (!list.rootName.empty())
            archive.AddNewFile(list.rootPath, list.rootName, -1, 7, 65536);
        for (const ZipEntry& entry : list.entries) {
            // Throwing sends the cancel through the handler below, which drops the archive and
            // leaves the text empty.
            if (m_abort.load())
                throw CZipException(CZipException::cancelled, "");
            archive.AddNewFile(entry.path, entry.name, -1, 7, 65536);
        }
        // The callback is attached after the entries have been added, so its progress calls come
        // while Close runs.
        archive.SetCallback(this, cbAll);
        archive.Close();
        archive.SetCallback(nullptr);
        end.ok = true;
    } catch (const CZipException& e) {
        archive.Close(1);
        // Once the abort flag is up, other archive errors stay silent too.
        if (e.m_iCause != CZipException::cancelled && !m_abort.load())
            end.text = Format("压缩文件失败： %s", Text::GbkTruncate(e.GetErrorDescription(), 1024).c_str());
    }
    Post(std::move(end));
}

bool ZipWorkerCallback::Compress(const std::string& archivePath, const std::vector<std::string>& sources, bool recurse,
                                 const std::function<void()>& ready,
                                 const std::function<void(const ZipWorkerMessage&)>& apply,
                                 const std::function<void()>& pump)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flags and queue may hold leftovers of an earlier run. The abort flag is not reset,
        // so raising it before Compress stops the run.
        m_bStart = false;
        m_bWake = false;
        m_queue.clear();
    }
    m_files = sources;
    m_strArchive = archivePath;
    m_bRecurse = recurse;
    m_uTotalBytes = 0;
    m_uFinishedBytes = 0;
    std::thread worker([this] { Work(); });
    if (ready)
        ready();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStart = true;
    }
    m_changed.notify_all();

    ZipWorkerMessage end;
    bool ended = false;
    std::deque<ZipWorkerMessage> messages;
    while (!ended) {
        TakeMessages(messages);
        for (ZipWorkerMessage& message : messages) {
            if (message.kind == ZipWorkerMessage::End) {
                end = std::move(message);
                ended = true;
                break;
            }
            if (apply)
                apply(message);
        }
        messages.clear();
        if (!ended && pump)
            pump();
    }
    worker.join();
    // The end is applied after the join, so the front-end closes its display when the worker has
    // finished.
    if (apply)
        apply(end);
    if (!end.text.empty())
        MessageBox(end.text, {}, MB_OK | MB_ICONERROR);
    return end.ok;
}

} // namespace ZipWorker
