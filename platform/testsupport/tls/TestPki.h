#pragma once

// Certificates made at run time for the tests of programs that speak TLS: a
// certificate authority of their own and server certificates it signs, for
// the names a test asks (host names and IP addresses), valid or already
// expired. Nothing is read from the system; the files live in a folder the
// test owns.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ZkTest {

struct IssuedCertificate {
    std::filesystem::path certificate;  // PEM, the server's certificate only
    std::filesystem::path key;          // PEM, its private key
};

class TestPki {
public:
    // Makes a new authority named `name` with its PEM files in `folder`.
    TestPki(const std::filesystem::path& folder, const std::string& name = "Zk Test CA");
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    // The authority's certificate (PEM), what a client is told to trust.
    const std::filesystem::path& CaCertificate() const { return m_caFile; }

    // A server certificate for the names: each is written as an IP address
    // subject name when it reads as one, else as a DNS name; the first is
    // also the common name. An expired one ended a day ago. The files are
    // named after `stem`.
    IssuedCertificate Issue(const std::string& stem, const std::vector<std::string>& names, bool expired = false);

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    std::filesystem::path m_folder;
    std::filesystem::path m_caFile;
    long m_serial = 1;
};

}  // namespace ZkTest
