/*
 * Plays both modems inside the test's own thread. A notifier on each pty master calls Read, which
 * records the bytes, then either carries them to the other peer while the call is up or gathers
 * them into lines for Command. Answers go back through Send. Nothing is read unless the event loop
 * runs, so a test has to wait with events served, not sleep.
 */
#include "FakeModem.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

class FakeModem::PeerStatus : public ILineStatus {
public:
    explicit PeerStatus(Peer& peer) : m_peer(peer) {}
    bool Cts(int) override
    {
        // A held count of zero means ready, a positive one is used up by one per poll, and a
        // negative one stays until it is set again. With 20 held, twenty polls give false and the
        // next gives true.
        if (m_peer.ctsHeld == 0)
            return true;
        if (m_peer.ctsHeld > 0)
            --m_peer.ctsHeld;
        return false;
    }
    bool Cd(int) override { return m_peer.cd; }
    int OutQueue(int) override
    {
        if (m_peer.outputHeld == 0)
            return 0;
        if (m_peer.outputHeld > 0)
            --m_peer.outputHeld;
        return 512;
    }

private:
    Peer& m_peer;
};

ILineStatus* FakeModem::Status(int peer)
{
    return m_peers[peer].status.get();
}

FakeModem::FakeModem()
{
    for (int i = 0; i < 2; ++i) {
        Peer& peer = m_peers[i];
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&peer.master, &peer.slave, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        // The program that empties the pty runs in this same thread, so a blocking write to a full
        // pty would wait forever. Non-blocking, Send gets EAGAIN and can serve events instead.
        fcntl(peer.master, F_SETFL, fcntl(peer.master, F_GETFL) | O_NONBLOCK);
        peer.device = name;
        peer.status = std::make_unique<PeerStatus>(peer);
        peer.reader = std::make_unique<QSocketNotifier>(peer.master, QSocketNotifier::Read);
        QObject::connect(peer.reader.get(), &QSocketNotifier::activated, peer.reader.get(), [this, i] { Read(i); });
    }
}

FakeModem::~FakeModem()
{
    for (Peer& peer : m_peers) {
        // The notifier goes before its descriptor is closed, and pending ring timers end with it,
        // since it is their context object.
        peer.reader.reset();
        ::close(peer.master);
        ::close(peer.slave);
    }
}

void FakeModem::Send(int peer, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        ssize_t n = ::write(m_peers[peer].master, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (n > 0) {
            at += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        // The port's side is full: let its program read.
        QCoreApplication::processEvents();
    }
}

void FakeModem::Inject(int peer, const QByteArray& bytes)
{
    Send(peer, bytes);
}

void FakeModem::ReleaseRing()
{
    if (m_nHeldRing >= 0)
        Send(m_nHeldRing, "\r\nRING\r\n");
    m_nHeldRing = -1;
}

void FakeModem::DropCall()
{
    m_bOnline = false;
    for (int i = 0; i < 2; ++i) {
        m_peers[i].cd = false;
        Send(i, "\r\nNO CARRIER\r\n");
    }
}

void FakeModem::Read(int peer)
{
    char buffer[4096];
    ssize_t n = ::read(m_peers[peer].master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    const QByteArray chunk(buffer, static_cast<qsizetype>(n));
    m_peers[peer].written.append(chunk);
    if (m_bOnline) {
        // While online, a hang-up is a chunk that is exactly this command; the same bytes inside a
        // longer chunk pass on as data.
        if (chunk == "ATH\r\n") {
            m_bOnline = false;
            m_peers[0].cd = m_peers[1].cd = false;
            Send(peer, "\r\nOK\r\n");
            Send(1 - peer, "\r\nNO CARRIER\r\n");
            return;
        }
        Send(1 - peer, chunk);
        return;
    }
    QByteArray& command = m_peers[peer].command;
    command.append(chunk);
    qsizetype end;
    // A command ends at CR, so the LF of "ATA\r\n" stays behind and is trimmed off the front of
    // the next line.
    while ((end = command.indexOf('\r')) >= 0) {
        const QByteArray line = command.left(end).trimmed();
        command.remove(0, end + 1);
        if (!line.isEmpty())
            Command(peer, line);
    }
}

void FakeModem::Command(int peer, const QByteArray& line)
{
    if (line.startsWith("ATDT")) {
        const int other = 1 - peer;
        const int rings = m_bHoldRing ? 1 : 2;
        if (m_bHoldRing)
            m_nHeldRing = other;
        m_bHoldRing = false;
        for (int ring = 0; ring < rings; ++ring)
            QTimer::singleShot(m_nRingInterval * (ring + 1), m_peers[other].reader.get(),
                               [this, other] { Send(other, "\r\nRING\r\n"); });
        return;
    }
    if (line == "ATA") {
        m_bOnline = true;
        for (int i = 0; i < 2; ++i) {
            m_peers[i].cd = true;
            Send(i, "\r\nCONNECT 9600\r\n");
        }
        return;
    }
    // The init string, ATH and anything else a modem takes.
    Send(peer, "\r\nOK\r\n");
}
