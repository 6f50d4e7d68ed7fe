#pragma once

// Two modems and the telephone line between them, for tests: the master
// ends of two pty pairs, whose other ends the programs open as their ports.
// Each modem answers "OK" to the init string and to "ATH", turns "ATDT<n>"
// into two "RING"s at the other peer, and after that peer's "ATA" sends
// "CONNECT 9600" to both and carries the bytes both ways until a peer
// writes "ATH" or the test drops the call. It also plays the modem lines of
// each port: CTS and CD can be held off and the output count held up for a
// number of polls.

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <string>

#include "modem/LineStatus.h"

class FakeModem {
public:
    FakeModem();
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    std::string Device(int peer) const { return m_peers[peer].device; }
    ILineStatus* Status(int peer);
    // Everything the peer has written to its modem.
    const QByteArray& Written(int peer) const { return m_peers[peer].written; }
    void ClearWritten(int peer) { m_peers[peer].written.clear(); }
    bool Online() const { return m_bOnline; }

    // Writes bytes to the peer as if the other side had sent them.
    void Inject(int peer, const QByteArray& bytes);
    // The next `polls` reads of CTS give false (-1: until told otherwise).
    void HoldCts(int peer, int polls) { m_peers[peer].ctsHeld = polls; }
    void HoldOutput(int peer, int polls) { m_peers[peer].outputHeld = polls; }
    // Carrier lost: CD off at both ends and "NO CARRIER" to both.
    void DropCall();
    void SetRingInterval(int ms) { m_nRingInterval = ms; }
    // The second ring of the next call waits for ReleaseRing.
    void HoldSecondRing() { m_bHoldRing = true; }
    void ReleaseRing();

private:
    class PeerStatus;
    struct Peer {
        int master = -1;
        int slave = -1;  // kept open, so the master never reads a hang-up
        std::string device;
        QByteArray written;
        QByteArray command;
        std::unique_ptr<QSocketNotifier> reader;
        std::unique_ptr<PeerStatus> status;
        bool cd = false;
        int ctsHeld = 0;
        int outputHeld = 0;
    };

    void Read(int peer);
    void Command(int peer, const QByteArray& line);
    void Send(int peer, const QByteArray& bytes);

    Peer m_peers[2];
    bool m_bOnline = false;
    int m_nRingInterval = 1;
    bool m_bHoldRing = false;
    int m_nHeldRing = -1;  // the peer whose second ring waits
};
