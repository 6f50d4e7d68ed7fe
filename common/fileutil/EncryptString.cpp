#include "common/fileutil/EncryptString.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/fileutil/XOR256.h"
#include "common/secrets/DeploymentSecrets.h"
#include "platform/text/Text.h"

namespace {

constexpr std::size_t kEncryptStringBuffer = 1024;
constexpr int kEncryptStringBlock = 8;
constexpr int kEncryptStringRounds = 3;

// Runs the scrambler over the first 8 bytes of a 1,024-byte buffer that
// holds bytes followed by zeros, as the host program does.
bool ScrambleBuffer(const std::string& bytes, bool encrypt, std::array<unsigned char, kEncryptStringBuffer>& buffer)
{
    const std::optional<ScramblerSecrets> secrets = DeploymentSecrets::Load().GetScrambler();
    if (!secrets || bytes.size() >= kEncryptStringBuffer)
        return false;
    CXOR256_1 scrambler(secrets->m, secrets->n, secrets->a);
    const unsigned char start[kEncryptStringBlock] = {};
    if (!scrambler.Init(kEncryptStringBlock, kEncryptStringRounds, start, Text::Utf8ToGbk(secrets->key)))
        return false;
    buffer.fill(0);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return encrypt ? scrambler.Encrypt(buffer.data()) : scrambler.Decrypt(buffer.data());
}

std::string BufferUpToZero(const std::array<unsigned char, kEncryptStringBuffer>& buffer)
{
    std::string out(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    return out.substr(0, out.find('\0'));
}

// What the settings file reads back differently, here or in the host: the
// trimming of values, line ends, continuation lines and "${" references.
// Continuation is tested on the stored bytes as well: older installations
// take a last byte 0x5C for a backslash even when it ends a GBK character.
bool SurvivesSettingsFile(const std::string& text, const std::string& bytes)
{
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos && Text::Trim(text) == text &&
           text.back() != '\\' && bytes.back() != '\\' && text.find("${") == std::string::npos;
}

}  // namespace

std::string CEncryptString::EncryptBlock(const std::string& text)
{
    const std::string bytes = Text::Utf8ToGbk(text);
    if (bytes.find('\0') != std::string::npos)
        return {};
    std::array<unsigned char, kEncryptStringBuffer> buffer{};
    if (!ScrambleBuffer(bytes, true, buffer))
        return {};
    for (int i = 0; i < kEncryptStringBlock; ++i)
        if (buffer[static_cast<std::size_t>(i)] == 0)
            return {};
    const std::string raw = BufferUpToZero(buffer);
    std::string stored = Text::GbkToUtf8(raw);
    return SurvivesSettingsFile(stored, raw) ? stored : std::string();
}

std::string CEncryptString::DecryptBlock(const std::string& stored)
{
    std::array<unsigned char, kEncryptStringBuffer> buffer{};
    if (!ScrambleBuffer(Text::Utf8ToGbk(stored), false, buffer))
        return {};
    return Text::GbkToUtf8(BufferUpToZero(buffer));
}
