#pragma once

// The modem lines of a serial port that a pty lacks. CMSComm reads CTS, CD
// and the count of bytes still to go out from the port itself; where the
// port has no modem lines (TIOCMGET fails, as on a pty) it asks this
// interface instead. The program's own answers for such a line say CTS and
// CD are on and take the output count from TIOCOUTQ; tests answer as their
// fake modem pleases.

class ILineStatus {
public:
    virtual ~ILineStatus() = default;
    virtual bool Cts(int fd) = 0;
    virtual bool Cd(int fd) = 0;
    virtual int OutQueue(int fd) = 0;
};

// The program's answers: both lines on, the queue as the driver counts it.
class OpenLineStatus : public ILineStatus {
public:
    bool Cts(int) override { return true; }
    bool Cd(int) override { return true; }
    int OutQueue(int fd) override;
};
