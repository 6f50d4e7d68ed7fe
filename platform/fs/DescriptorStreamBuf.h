#pragma once

// A stream's bytes written to an open file descriptor in large blocks. It
// keeps the system's reason of the first write that failed (a full disk, a
// file-size limit), which a file stream would lose, and writes nothing after
// it. The descriptor stays the caller's: it is neither opened nor closed here.

#include <cstddef>
#include <memory>
#include <streambuf>

#include "platform/Export.h"

class PLATFORM_API DescriptorStreamBuf : public std::streambuf {
public:
    explicit DescriptorStreamBuf(int fd, std::size_t blockSize = std::size_t{64} << 10);
    ~DescriptorStreamBuf() override;
    DescriptorStreamBuf(const DescriptorStreamBuf&) = delete;
    DescriptorStreamBuf& operator=(const DescriptorStreamBuf&) = delete;

    // The errno of the first failed write; 0 when there was none.
    int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool Drain();

    int m_fd;
    int m_error = 0;
    std::size_t m_blockSize;
    std::unique_ptr<char[]> m_block;
};
