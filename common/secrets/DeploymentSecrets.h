#pragma once

// The secrets of a deployment: the pass phrase that protects the passwords
// of the client's settings files, the key of the user list, and the key and
// constants of the scrambler that keeps the MySQL password of the asset line.
// They live in "secrets.properties" in the program's settings folder
// (Path::SettingsFolder), mode 0600, never in the sources:
//
//   crypto.passphrase   crypto.userkey
//   scrambler.key       scrambler.m   scrambler.n   scrambler.a
//
// A site that moves from an old installation writes its own values there, so
// stored passwords keep reading. When the file is missing it is created with
// random values, so that a fresh installation works at once. Values are taken
// as written: "${...}" in the file is not expanded.
//
// Every Load reads the file again; nothing is cached, so a value the site
// changes takes effect at the next use.

#include <cstdint>
#include <optional>
#include <string>

struct ScramblerSecrets {
    std::string key;      // an even number of characters, 2 to 216
    std::uint32_t m = 0;  // below 2^10
    std::uint32_t n = 0;  // 1 to 2^23 - 1
    std::uint32_t a = 0;  // below 2^9
};

class DeploymentSecrets {
public:
    // Reads secrets.properties of the settings folder; creates it first when
    // it is missing.
    static DeploymentSecrets Load();
    // The same for a given folder.
    static DeploymentSecrets LoadFrom(const std::string& folder);

    // Empty when the file holds no such value (or could not be read).
    const std::string& GetPassPhrase() const { return m_strPassPhrase; }
    const std::string& GetUserKey() const { return m_strUserKey; }
    // Empty unless the key and all three constants are present and within
    // their bounds: a key that is empty, of odd length or longer than 216
    // characters, or a constant out of range, is refused as a whole.
    const std::optional<ScramblerSecrets>& GetScrambler() const { return m_scrambler; }

    // The name of the file inside the settings folder.
    static const char* FileName() { return "secrets.properties"; }

private:
    std::string m_strPassPhrase;
    std::string m_strUserKey;
    std::optional<ScramblerSecrets> m_scrambler;
};
