/*
 * Drives a serial line in raw mode without blocking; Qt socket notifiers move bytes between the
 * descriptor and two buffers. ReadLine collects arrivals and announces them through OnComm, and
 * Input hands them over. Output queues bytes that FlushOutput writes as the line accepts them. The
 * port number and device are read only while opening, so they must be set before that, and an m_fd
 * of -1 marks the closed state that the methods test.
 */
#include "modem/CMSComm.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "modem/LineStatus.h"

int OpenLineStatus::OutQueue(int fd)
{
    int count = 0;
    if (ioctl(fd, TIOCOUTQ, &count) != 0)
        return 0;
    return count;
}

CMSComm::CMSComm(ILineStatus* status) : m_pStatus(status)
{
    // A status passed in must outlive this object; only the fallback is owned here.
    if (!m_pStatus) {
        m_ownStatus = std::make_unique<OpenLineStatus>();
        m_pStatus = m_ownStatus.get();
    }
    for (int i = 0; i < 4; ++i)
        m_devices[i] = "/dev/ttyS" + std::to_string(i);
}

CMSComm::~CMSComm()
{
    SetPortOpen(false);
}

void CMSComm::SetPortDevice(int port, std::string device)
{
    if (port >= 1 && port <= 4)
        m_devices[port - 1] = std::move(device);
}

std::string CMSComm::GetPortDevice(int port) const
{
    return port >= 1 && port <= 4 ? m_devices[port - 1] : std::string();
}

namespace {

std::string OpenFailure(const std::string& device, int error)
{
    return "打开端口" + device + "失败：" + std::strerror(error);
}

}  // namespace

bool CMSComm::SetPortOpen(bool open, std::string* error)
{
    // Opening an open port or closing a closed one changes nothing and returns true.
    if (!open) {
        if (m_fd < 0)
            return true;
        // The notifiers go before the descriptor is closed, so neither watches a number that is no
        // longer ours. Bytes still queued in either buffer are dropped.
        m_reader.reset();
        m_writer.reset();
        m_input.clear();
        m_output.clear();
        ::close(m_fd);  // HUPCL drops DTR, which ends a call the modem still holds
        m_fd = -1;
        return true;
    }
    if (m_fd >= 0)
        return true;
    const std::string device = GetPortDevice(m_nPort);
    // O_NONBLOCK keeps the open from waiting for a carrier and later writes from stalling the
    // event loop; O_NOCTTY keeps the line from becoming the controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Holds the first error; once it is set, the remaining setup steps are skipped and the
    // descriptor is closed below.
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0 && !isatty(fd))
        failure = ENOTTY;
    // Another program on the same line would take our bytes.
    if (fd >= 0 && !failure && (ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0))
        failure = errno == EWOULDBLOCK ? EBUSY : errno;
    termios tio{};
    if (fd >= 0 && !failure && tcgetattr(fd, &tio) != 0)
        failure = errno;
    if (fd >= 0 && !failure) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
        tio.c_cflag |= CS8 | CREAD | HUPCL | CLOCAL;
        // 0x13 is a separator byte of the transfer: no software flow control.
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        // HasModemLines looks at m_fd, so the descriptor is lent to it for this one call. Hardware
        // flow control is requested only where modem lines exist.
        m_fd = fd;
        if (HasModemLines())
            tio.c_cflag |= CRTSCTS;
        m_fd = -1;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &tio) != 0)
            failure = errno;
    }
    if (failure) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = OpenFailure(device, failure);
        return false;
    }
    m_fd = fd;
    m_nInputMode = 0;
    m_reader = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_reader.get(), &QSocketNotifier::activated, m_reader.get(), [this] { ReadLine(); });
    m_writer = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    m_writer->setEnabled(false);
    QObject::connect(m_writer.get(), &QSocketNotifier::activated, m_writer.get(), [this] { FlushOutput(); });
    return true;
}

bool CMSComm::HasModemLines() const
{
    int bits = 0;
    return m_fd >= 0 && ioctl(m_fd, TIOCMGET, &bits) == 0;
}

bool CMSComm::Output(const QByteArray& bytes)
{
    if (m_fd < 0)
        return false;
    m_output.append(bytes);
    FlushOutput();
    return m_fd >= 0;
}

void CMSComm::FlushOutput()
{
    // A write may take only part of the queue: if 200 of 500 bytes go out, the other 300 move to
    // the front and are tried again until the line would block.
    while (m_fd >= 0 && !m_output.isEmpty()) {
        ssize_t n = ::write(m_fd, m_output.constData(), static_cast<size_t>(m_output.size()));
        if (n > 0) {
            m_output.remove(0, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The line is gone; what is left cannot reach it.
            m_output.clear();
        }
        break;
    }
    // A line with room signals writable continually, so this notifier is on only while bytes wait.
    if (m_writer)
        m_writer->setEnabled(!m_output.isEmpty());
}

void CMSComm::ReadLine()
{
    // With 1000 bytes held, at most 24 are read. At 1024 the notifier is switched off, since
    // unread data would keep raising it; Input and SetInBufferCount(0) switch it on again.
    const qsizetype room = kInBufferSize - m_input.size();
    if (m_fd < 0 || room <= 0) {
        if (m_reader)
            m_reader->setEnabled(false);
        return;
    }
    char buffer[kInBufferSize];
    ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(room));
    if (n <= 0) {
        // A pty whose other end has gone reads as an error at once and for
        // ever; it would raise an event without end.
        if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK))
            m_reader->setEnabled(false);
        return;
    }
    const QByteArray chunk(buffer, static_cast<qsizetype>(n));
    m_input.append(chunk);
    // Only the new chunk is searched, so a RING still lying in the buffer is not reported twice.
    if (m_nInputMode == 0) {
        for (const QByteArray& line : chunk.split('\n'))
            if (line.trimmed() == "RING")
                Raise(kEventRing);
    }
    // The handler may already have taken the input during a ring event; then no receive event
    // follows.
    if (!m_input.isEmpty())
        Raise(kEventReceive);
}

void CMSComm::Raise(int event)
{
    m_nEvent = event;
    if (OnComm)
        OnComm();
}

QByteArray CMSComm::Input()
{
    QByteArray taken;
    taken.swap(m_input);
    if (m_reader)
        m_reader->setEnabled(true);
    return taken;
}

void CMSComm::SetInBufferCount(int count)
{
    if (count != 0)
        return;
    m_input.clear();
    if (m_fd >= 0)
        tcflush(m_fd, TCIFLUSH);
    if (m_reader)
        m_reader->setEnabled(true);
}

int CMSComm::GetOutBufferCount()
{
    if (m_fd < 0)
        return 0;
    // Counts both our queue and the driver's: 300 bytes here and 50 there give 350.
    return static_cast<int>(m_output.size()) + m_pStatus->OutQueue(m_fd);
}

bool CMSComm::GetCTSHolding()
{
    if (m_fd < 0)
        return false;
    int bits = 0;
    // The port's own answer wins; the status object is asked only when this call fails.
    if (ioctl(m_fd, TIOCMGET, &bits) == 0)
        return (bits & TIOCM_CTS) != 0;
    return m_pStatus->Cts(m_fd);
}

bool CMSComm::GetCDHolding()
{
    if (m_fd < 0)
        return false;
    int bits = 0;
    if (ioctl(m_fd, TIOCMGET, &bits) == 0)
        return (bits & TIOCM_CAR) != 0;
    return m_pStatus->Cd(m_fd);
}
