/*
 * Gathers stream output in one heap block and hands it to write() when the block is full or the
 * stream is flushed. overflow, xsputn and sync all empty it through Drain, whose first failure
 * sticks in m_error. Destruction does not drain, so the owner must flush first.
 */
#include "platform/fs/DescriptorStreamBuf.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

DescriptorStreamBuf::DescriptorStreamBuf(int fd, std::size_t blockSize)
    : m_fd(fd), m_blockSize(std::max<std::size_t>(blockSize, 1)), m_block(new char[m_blockSize])
{
    setp(m_block.get(), m_block.get() + m_blockSize);
}

DescriptorStreamBuf::~DescriptorStreamBuf() = default;

DescriptorStreamBuf::int_type DescriptorStreamBuf::overflow(int_type c)
{
    if (!Drain())
        return traits_type::eof();
    // Drain has just emptied the block, which holds at least one byte, so c fits.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorStreamBuf::xsputn(const char* data, std::streamsize size)
{
    std::streamsize done = 0;
    while (done < size) {
        // With an empty 4-byte block, 10 bytes go in as 4, 4 and 2, with two drains; the last 2
        // stay buffered.
        if (pptr() == epptr() && !Drain())
            return done;
        const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), size - done);
        std::memcpy(pptr(), data + done, static_cast<std::size_t>(room));
        pbump(static_cast<int>(room));
        done += room;
    }
    return done;
}

int DescriptorStreamBuf::sync()
{
    return Drain() ? 0 : -1;
}

bool DescriptorStreamBuf::Drain()
{
    if (m_error != 0)
        return false;
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    for (const char* from = pbase(); from < pptr();) {
        const ssize_t put = ::write(m_fd, from, static_cast<std::size_t>(pptr() - from));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, hence EIO.
        if (put <= 0) {
            m_error = put < 0 ? errno : EIO;
            return false;
        }
        from += put;
    }
    setp(m_block.get(), m_block.get() + m_blockSize);
    return true;
}
