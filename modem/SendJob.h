#pragma once

// The state of one send between the steps of its timer.

#include <QByteArray>

#include <cstdint>
#include <string>

struct SendJob {
    enum class Phase { LineForHeader, LineForBlock, Drain, Next };

    SendJob() = default;
    ~SendJob();
    SendJob(const SendJob&) = delete;
    SendJob& operator=(const SendJob&) = delete;

    int fd = -1;
    std::string name;          // the file's name, for the status line
    std::string gbkName;       // as it goes on the wire
    std::int64_t length = 0;
    std::int64_t fullBlocks = 0;
    std::int64_t rest = 0;
    std::int64_t blocksSent = 0;
    std::int64_t bytesSent = 0;
    bool restSent = false;
    int blockSize = 0;
    Phase phase = Phase::LineForHeader;
    int misses = 0;
    int drained = 0;           // ms the drain has been waited for
    QByteArray block;          // read, waiting for the line
};
