#pragma once

// The zip worker of both lines: an archive written on a std::thread while
// the calling (user-interface) thread shows its progress. The worker waits
// until the caller has signalled the start, lists the entries
// (ZipEntries.h), posts the range (0, total bytes), adds the root and the
// entries with the front-end's callback attached, closes the archive, and
// posts its end. Its messages go into a queue that the calling thread
// drains; the worker opens no window. The end message carries the result
// and the message to show ("压缩文件失败： %s", "没有文件可压缩"), which the
// calling thread shows through MessageSink before Compress returns. A cancel
// (the abort flag, or a callback answering false) ends with false and no
// message. Whatever the end, no file is left at the archive path unless the
// archive is complete, and a file already there stays as it was.
//
// ZipWorkerCallback is the state shared with the worker and the action
// callback of the archive; each line's CMultiThreadCallback derives from it
// and keeps its Part's Notify. Counts are 64-bit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/zip/ZipCallback.h"

namespace ZipWorker {

struct ZipWorkerMessage {
    enum Kind { SetRange, SetPos, End };
    Kind kind = SetPos;
    std::uint64_t low = 0;
    std::uint64_t high = 0;  // SetRange: the upper bound; SetPos: the position
    bool ok = false;         // End: the archive is complete at its path
    std::string text;        // End: the message to show, empty for none
};

// A bar position for a 32-bit bar: value scaled by the power of two that
// brings total within its range (unchanged up to 2 GiB).
int ScaledBarValue(std::uint64_t value, std::uint64_t total);

class ZipWorkerCallback : public CZipActionCallback {
public:
    ZipWorkerCallback();
    ~ZipWorkerCallback() override;

    // Runs one archive: the worker starts, ready (the front-end's windows)
    // runs, the start is signalled, and every message the worker posts is
    // handed to apply on this thread; between them pump runs (events except
    // user input). Returns the end's result after showing its message.
    bool Compress(const std::string& archivePath, const std::vector<std::string>& sources, bool recurse,
                  const std::function<void()>& ready, const std::function<void(const ZipWorkerMessage&)>& apply,
                  const std::function<void()>& pump);

    // Posts a message for the calling thread (worker side).
    void Post(ZipWorkerMessage message);
    void PostPos(std::uint64_t position);

    std::uint64_t m_uTotalBytes = 0;
    std::uint64_t m_uFinishedBytes = 0;
    std::vector<std::string> m_files;
    std::string m_strArchive;
    bool m_bRecurse = true;
    // Empty: links are never stored. A task backup names its task folder:
    // links to regular files inside it are stored as those files.
    std::string m_strLinkedFilesInside;
    // Raised by the caller (or a test) to stop the worker at its next test.
    std::atomic<bool> m_abort{false};
    // How long the calling thread waits for a message before it pumps; the
    // bar's positions are taken at these looks.
    std::chrono::milliseconds m_pumpInterval{20};

private:
    void Work();
    bool WaitStart();
    bool TakeMessages(std::deque<ZipWorkerMessage>& out);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bStart = false;
    bool m_bWake = false;  // a message other than a position is queued
    std::deque<ZipWorkerMessage> m_queue;
};

} // namespace ZipWorker
