#pragma once

// A clipboard for tests: an in-process clipboard that installs itself as the
// current one for its lifetime (putting the previous one back), can be told
// to refuse opening or emptying, and counts what it was asked, so that a
// test sees that a refused copy left the data as they were and that every
// open was closed again.

#include <string>

#include "platform/ui/Clipboard.h"

namespace ZkTest {

class FakeClipboard : public MemoryClipboard {
public:
    FakeClipboard() : m_previous(SetClipboard(this)) {}
    ~FakeClipboard() override { SetClipboard(m_previous); }
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    bool Open() override
    {
        ++m_nOpens;
        return !m_bRefuseOpen && MemoryClipboard::Open();
    }
    bool Empty() override { return !m_bRefuseEmpty && MemoryClipboard::Empty(); }
    void Close() override
    {
        ++m_nCloses;
        MemoryClipboard::Close();
    }

    // Places data as another program would: open, empty, set, close.
    void Put(const std::string& format, const std::string& bytes)
    {
        MemoryClipboard::Open();
        MemoryClipboard::Empty();
        MemoryClipboard::SetData(format, bytes);
        MemoryClipboard::Close();
    }
    std::string Get(const std::string& format) const
    {
        std::string bytes;
        GetData(format, bytes);
        return bytes;
    }

    bool m_bRefuseOpen = false;
    bool m_bRefuseEmpty = false;
    int m_nOpens = 0;
    int m_nCloses = 0;

private:
    Clipboard* m_previous;
};

}  // namespace ZkTest
