#pragma once

// A settings folder of its own for a test: QUARNE_HOME points at a fresh
// temporary folder holding a secrets.properties with known keys (or none),
// and is put back when the test ends.

#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/testsupport/TestSupport.h"

class AppHome {
public:
    explicit AppHome(bool withUserKey = true)
    {
        if (const char* old = ::getenv("QUARNE_HOME"))
            m_old = old;
        ::setenv("QUARNE_HOME", m_dir.path.c_str(), 1);
        std::string secrets = "crypto.passphrase=test-pass-phrase-0\r\n";
        if (withUserKey)
            secrets += "crypto.userkey=kelma\r\n";
        ZkTest::WriteFile(File("secrets.properties"), secrets);
    }
    ~AppHome()
    {
        if (m_old)
            ::setenv("QUARNE_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("QUARNE_HOME");
    }
    AppHome(const AppHome&) = delete;
    AppHome& operator=(const AppHome&) = delete;

    std::string Path() const { return m_dir.path.string(); }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    ZkTest::TempDir m_dir;
    std::optional<std::string> m_old;
};
