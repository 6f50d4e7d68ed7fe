#pragma once

// The state of receiving between the chunks the line delivers: the header
// text gathered so far, the file being written, and the content of a file
// that cannot be kept, still to be dropped. The content goes into a held
// temporary file beside the final name, and gets that name only once every
// announced byte is there: a transfer killed part-way leaves no file that
// looks received (and would block the next transfer of the name), only a
// temporary one that the program's next start or receive in the folder
// removes.

#include <QByteArray>

#include <cstdint>
#include <string>

class ReceiveJob {
public:
    ReceiveJob() = default;
    ~ReceiveJob();
    ReceiveJob(const ReceiveJob&) = delete;
    ReceiveJob& operator=(const ReceiveJob&) = delete;

    // Starts a file of the announced length under the name in the folder;
    // false (errno set) when the name is taken or no temporary file can be
    // made, and nothing is then written.
    bool Open(const std::string& folder, const std::string& name, std::int32_t length);
    // Writes the bytes of the file (at most what is still announced); false
    // when the write fails.
    bool Write(const char* data, std::int64_t size);
    // Gives the complete file its name, never over a file or link of that
    // name; false (the temporary file gone) when it cannot.
    bool Keep();
    // Removes the partial file.
    void Discard();
    // Removes the partial files of killed transfers from the folder; those
    // of running ones are held and stay.
    static void RemoveLeftovers(const std::string& folder);

    bool Receiving() const { return fd >= 0; }
    bool Complete() const { return Receiving() && received >= expected; }

    QByteArray header;
    std::string name;           // the received name, for the status line
    std::int32_t expected = 0;
    std::int32_t received = 0;
    std::int64_t drop = 0;      // bytes of content still to be dropped

private:
    int fd = -1;
    std::string tempPath;
    std::string finalPath;
};
