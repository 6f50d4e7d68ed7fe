/*
 * Reads the secrets from a properties file, after making one with random values when none exists.
 * LoadFrom checks for the file, lets CreateSecretsFile write it, then reads it back through
 * LiteralProperties, so a created file and one written by hand take the same path.
 * ReadScramblerSecrets accepts the scrambler values together or not at all. Failures are not
 * reported: the caller gets empty fields.
 */
#include "common/secrets/DeploymentSecrets.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/fs/WriteAll.h"
#include "platform/text/Text.h"
#include "table/Properties.h"

namespace {

const char kPassPhraseKey[] = "crypto.passphrase";
const char kUserKeyKey[] = "crypto.userkey";
const char kScramblerKey[] = "scrambler.key";
const char kScramblerM[] = "scrambler.m";
const char kScramblerN[] = "scrambler.n";
const char kScramblerA[] = "scrambler.a";

// Secrets are taken as written: a pass phrase may hold "${".
class LiteralProperties : public Properties {
protected:
    void Expand(std::string&) const override {}
};

// Takes decimal digits only, and the whole text: from_chars accepts no sign or leading space for
// an unsigned type, "3x" stops before the end, and a value over 32 bits sets ec. The limit is
// exclusive, so 1u << 10 lets 1023 pass and refuses 1024. out changes only on success.
bool ParseSecretNumber(const std::string& text, std::uint32_t limit, std::uint32_t& out)
{
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value >= limit)
        return false;
    out = value;
    return true;
}

std::optional<ScramblerSecrets> ReadScramblerSecrets(const Properties& bag)
{
    ScramblerSecrets secrets;
    std::string m, n, a;
    if (!bag.Lookup(kScramblerKey, secrets.key) || !bag.Lookup(kScramblerM, m) ||
        !bag.Lookup(kScramblerN, n) || !bag.Lookup(kScramblerA, a))
        return std::nullopt;
    // Length and parity are judged on the GBK form, where a Chinese character takes two bytes, not
    // on the size of the stored string.
    const std::size_t keyBytes = Text::GbkLength(secrets.key);
    if (keyBytes == 0 || keyBytes % 2 != 0 || keyBytes > 216)
        return std::nullopt;
    if (!ParseSecretNumber(m, 1u << 10, secrets.m) || !ParseSecretNumber(n, 1u << 23, secrets.n) ||
        secrets.n == 0 || !ParseSecretNumber(a, 1u << 9, secrets.a))
        return std::nullopt;
    return secrets;
}

// Uniform random numbers from the kernel; false when it gives none.
bool FillRandom(std::uint32_t* values, std::size_t count)
{
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    std::size_t size = count * sizeof(std::uint32_t);
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // until the whole array is filled.
    while (size > 0) {
        ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool RandomText(std::string_view alphabet, std::size_t length, std::string& out)
{
    std::uint32_t values[32];
    // values holds one number for each character, so 32 is the longest text.
    if (length > 32 || !FillRandom(values, length))
        return false;
    out.clear();
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[values[i] % alphabet.size()];
    return true;
}

bool MakeSecretsBytes(std::string& bytes)
{
    static const char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
    std::string passPhrase, userKey, key;
    std::uint32_t numbers[3];
    if (!RandomText({kAlnum, sizeof kAlnum - 1}, 18, passPhrase) ||
        !RandomText({kAlnum, sizeof kAlnum - 1}, 18, userKey) ||
        !RandomText({kLower, sizeof kLower - 1}, 6, key) || !FillRandom(numbers, 3))
        return false;
    // M from 2 and N from 2^22 keep the generators from running short.
    const std::uint32_t m = 2 + numbers[0] % ((1u << 10) - 2);
    // The ranges fit what ReadScramblerSecrets accepts: m is 2 to 1023, n runs from 4194304 to
    // 8388607, and a from 0 to 511.
    const std::uint32_t n = (1u << 22) + numbers[1] % (1u << 22);
    const std::uint32_t a = numbers[2] % (1u << 9);
    std::string text = "# Secrets of this installation. Keep this file private (mode 0600).\r\n";
    text += std::string(kPassPhraseKey) + "=" + passPhrase + "\r\n";
    text += std::string(kUserKeyKey) + "=" + userKey + "\r\n";
    text += std::string(kScramblerKey) + "=" + key + "\r\n";
    text += std::string(kScramblerM) + "=" + std::to_string(m) + "\r\n";
    text += std::string(kScramblerN) + "=" + std::to_string(n) + "\r\n";
    text += std::string(kScramblerA) + "=" + std::to_string(a) + "\r\n";
    bytes = std::move(text);
    return true;
}

// Writes a new secrets file, never replacing one: the bytes go to a private
// temporary file that is then linked to the name, which fails when another
// process made the file first (its values then hold).
void CreateSecretsFile(const std::string& folder, const std::string& path)
{
    std::string bytes;
    if (!Path::CreateSettingsFolder(folder) || !MakeSecretsBytes(bytes))
        return;
    // In the same folder, because a hard link cannot cross file systems.
    std::string tmpl = folder + "/.secrets.properties.XXXXXX";
    int fd = ::mkstemp(tmpl.data());  // mode 0600
    if (fd < 0)
        return;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // The data is flushed before the link, so that the final name does not appear ahead of the
    // contents. Below, close stands first in its expression so that it runs even after a failed
    // write.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ::link(tmpl.c_str(), path.c_str());
    ::unlink(tmpl.c_str());
}

}  // namespace

DeploymentSecrets DeploymentSecrets::Load()
{
    return LoadFrom(Path::SettingsFolder());
}

DeploymentSecrets DeploymentSecrets::LoadFrom(const std::string& folder)
{
    DeploymentSecrets secrets;
    if (folder.empty())
        return secrets;
    const std::string path = folder + "/" + FileName();
    struct stat st {};
    // Only a missing file is created; after another error, such as a denied permission, the read
    // below decides.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        CreateSecretsFile(folder, path);
    // Read back even after a creation, as another process may have linked its own file first.
    std::string bytes;
    if (!AtomicFile::ReadBytes(path, bytes))
        return secrets;
    LiteralProperties bag;
    bag.LoadBytes(bytes);
    bag.Lookup(kPassPhraseKey, secrets.m_strPassPhrase);
    bag.Lookup(kUserKeyKey, secrets.m_strUserKey);
    secrets.m_scrambler = ReadScramblerSecrets(bag);
    return secrets;
}
