#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/config/Config.h"
#include "common/fileutil/EncryptString.h"
#include "common/fileutil/XOR256.h"
#include "platform/text/Text.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Invented constants of a test deployment.
const char kScramblerTestKey[] = "qkzvmb";
constexpr std::uint32_t kScramblerTestM = 1021;
constexpr std::uint32_t kScramblerTestN = 8388593;
constexpr std::uint32_t kScramblerTestA = 77;

// A settings folder with the test deployment's secrets, named by QUARNE_HOME
// while it lives.
struct ScramblerHome {
    ZkTest::TempDir folder;
    fs::path path = folder.path;
    explicit ScramblerHome(const std::string& secrets = std::string("scrambler.key=") + kScramblerTestKey +
                                                        "\r\nscrambler.m=1021\r\nscrambler.n=8388593\r\n"
                                                        "scrambler.a=77\r\n")
    {
        std::ofstream(path / "secrets.properties", std::ios::binary) << secrets;
        ::setenv("QUARNE_HOME", path.c_str(), 1);
    }
    ~ScramblerHome()
    {
        ::unsetenv("QUARNE_HOME");
    }
};

// The scrambled bytes of the host's form, computed with the scrambler
// itself: 8 bytes of a zero-padded buffer, the rest as it was.
std::string RawScrambledForm(const std::string& gbk)
{
    CXOR256_1 scrambler(kScramblerTestM, kScramblerTestN, kScramblerTestA);
    const unsigned char start[8] = {};
    EXPECT_TRUE(scrambler.Init(8, 3, start, kScramblerTestKey));
    std::vector<unsigned char> buffer(std::max<std::size_t>(gbk.size(), 8), 0);
    std::copy(gbk.begin(), gbk.end(), buffer.begin());
    scrambler.Encrypt(buffer.data());
    return std::string(buffer.begin(), buffer.end());
}

}  // namespace

TEST(Scrambler, KeyStreamAndBlockTransform)
{
    // Generator seed 97 + 256 x 98 = 25185; 25185 x 3 mod 1000 = 555 gives
    // the stream byte 0x2B, and 0x2B + (0x41 ^ 0x2B) = 0x95.
    CXOR256_1 single(3, 1000, 0);
    const unsigned char zero[1] = {};
    ASSERT_TRUE(single.Init(1, 1, zero, "ab"));
    ASSERT_EQ(single.GetKeyStream(), std::vector<unsigned char>{0x2B});
    unsigned char byte = 0x41;
    ASSERT_TRUE(single.Encrypt(&byte));
    EXPECT_EQ(byte, 0x95);
    ASSERT_TRUE(single.Decrypt(&byte));
    EXPECT_EQ(byte, 0x41);

    CXOR256_1 scrambler(kScramblerTestM, kScramblerTestN, kScramblerTestA);
    const unsigned char start[8] = {};
    ASSERT_TRUE(scrambler.Init(8, 3, start, kScramblerTestKey));
    EXPECT_EQ(scrambler.GetKeyStream().size(), 72u);

    // With one pass the chain is the previous input byte: changing a byte
    // changes that byte and the next one only.
    CXOR256_1 onePass(kScramblerTestM, kScramblerTestN, kScramblerTestA);
    ASSERT_TRUE(onePass.Init(8, 1, start, kScramblerTestKey));
    std::array<unsigned char, 8> a{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<unsigned char, 8> b = a;
    b[3] = 99;
    onePass.Encrypt(a.data());
    onePass.Encrypt(b.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a[i] != b[i], i == 3 || i == 4) << i;

    // Every block comes back, for passes of both directions and keys of
    // several pairs, including bytes above 0x7F in the key.
    for (int rounds : {1, 2, 3, 4}) {
        for (const std::string& key : {std::string("ab"), std::string(kScramblerTestKey), std::string("\xD6\xD0\xB9\xFA")}) {
            CXOR256_1 x(kScramblerTestM, kScramblerTestN, kScramblerTestA);
            ASSERT_TRUE(x.Init(8, rounds, start, key));
            for (int seed = 0; seed < 64; ++seed) {
                std::array<unsigned char, 8> block{};
                for (int i = 0; i < 8; ++i)
                    block[i] = static_cast<unsigned char>(seed * 37 + i * 91);
                const auto plain = block;
                x.Encrypt(block.data());
                EXPECT_NE(block, plain);
                x.Decrypt(block.data());
                EXPECT_EQ(block, plain) << rounds << " " << seed;
            }
        }
    }
}

TEST(Scrambler, InitRefusesAndUninitialisedScramblersChangeNothing)
{
    const unsigned char start[8] = {};
    unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CXOR256_1 fresh(kScramblerTestM, kScramblerTestN, kScramblerTestA);
    EXPECT_FALSE(fresh.Encrypt(block));
    EXPECT_FALSE(fresh.Decrypt(block));
    EXPECT_EQ(block[0], 1);

    struct Row {
        int length, rounds;
        const char* key;
    };
    for (const Row& row : {Row{0, 3, "ab"}, Row{8, 0, "ab"}, Row{-8, 3, "ab"}, Row{8, 3, ""}, Row{8, 3, "a"}}) {
        CXOR256_1 x(kScramblerTestM, kScramblerTestN, kScramblerTestA);
        EXPECT_FALSE(x.Init(row.length, row.rounds, start, row.key)) << row.length << row.rounds << row.key;
        EXPECT_FALSE(x.Encrypt(block));
    }
    // An empty key after a good Init leaves the scrambler unusable.
    CXOR256_1 x(kScramblerTestM, kScramblerTestN, kScramblerTestA);
    ASSERT_TRUE(x.Init(8, 3, start, "ab"));
    EXPECT_FALSE(x.Init(8, 3, start, ""));
    EXPECT_FALSE(x.Encrypt(block));
    EXPECT_EQ(block[0], 1);
}

TEST(EncryptString, ScramblesTheFirstEightBytesAndComesBack)
{
    ScramblerHome home;
    const std::string texts[] = {"", "a", "secret", "12345678", "口令", "pass word", std::string(1023, 'x')};
    for (const std::string& text : texts) {
        const std::string stored = CEncryptString::EncryptBlock(text);
        const std::string raw = RawScrambledForm(Text::Utf8ToGbk(text));
        if (stored.empty()) {
            // Only a form the settings file could not carry is refused.
            const std::string decoded = Text::GbkToUtf8(raw);
            EXPECT_TRUE(raw.substr(0, 8).find('\0') != std::string::npos ||
                        decoded.find_first_of("\r\n") != std::string::npos || Text::Trim(decoded) != decoded ||
                        decoded.back() == '\\' || raw.substr(0, raw.find('\0')).back() == '\\' ||
                        decoded.find("${") != std::string::npos)
                << text;
            continue;
        }
        EXPECT_EQ(Text::Utf8ToGbk(stored), raw) << text;
        EXPECT_EQ(CEncryptString::DecryptBlock(stored), text) << text;
    }

    // Twelve bytes: only the first eight change.
    const std::string twelve = "abcdefghijkl";
    const std::string stored = Text::Utf8ToGbk(CEncryptString::EncryptBlock(twelve));
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_EQ(stored.substr(8), "ijkl");
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(stored[i], twelve[i]) << i;
}

TEST(EncryptString, RefusesWhatCannotBeStoredOrCopied)
{
    ScramblerHome home;
    EXPECT_EQ(CEncryptString::EncryptBlock(std::string(1024, 'x')), "");
    EXPECT_EQ(CEncryptString::EncryptBlock(std::string(1023, 'x') + "口"), "");  // 1,025 GBK bytes
    EXPECT_EQ(CEncryptString::EncryptBlock(std::string("ab\0cd", 5)), "");
    EXPECT_EQ(CEncryptString::DecryptBlock(std::string(1024, 'x')), "");
    // With these constants "p778851" scrambles to 38 FC B5 C0 5C: its last
    // GBK character, C0 5C, ends in the byte of a backslash.
    EXPECT_EQ(RawScrambledForm("p778851").substr(0, 6), std::string("\x38\xFC\xB5\xC0\x5C\0", 6));
    EXPECT_EQ(CEncryptString::EncryptBlock("p778851"), "");

    // Passwords whose scrambled forms hold each refused feature.
    struct Feature {
        const char* name;
        bool (*holds)(const std::string& raw, const std::string& decoded);
    };
    const Feature features[] = {
        {"zero byte", [](const std::string& raw, const std::string&) { return raw.substr(0, 8).find('\0') != std::string::npos; }},
        {"CR or LF", [](const std::string&, const std::string& d) { return d.find_first_of("\r\n") != std::string::npos; }},
        {"outer blank", [](const std::string&, const std::string& d) { return d.front() == ' ' || d.back() == ' '; }},
        {"trailing backslash", [](const std::string&, const std::string& d) { return d.back() == '\\'; }},
        // A GBK character whose second byte is 0x5C: older installations
        // would read the next line into the value.
        {"trail byte 0x5C",
         [](const std::string& raw, const std::string& d) {
             const std::string stored = raw.substr(0, raw.find('\0'));
             return stored.back() == '\\' && d.back() != '\\';
         }},
        {"${", [](const std::string&, const std::string& d) { return d.find("${") != std::string::npos; }},
    };
    for (const Feature& feature : features) {
        bool found = false;
        for (int i = 0; i < 2000000 && !found; ++i) {
            const std::string text = "p" + std::to_string(i);
            const std::string raw = RawScrambledForm(text);
            const std::string decoded = Text::GbkToUtf8(raw.substr(0, raw.find('\0')));
            if (decoded.empty() || !feature.holds(raw, decoded))
                continue;
            found = true;
            EXPECT_EQ(CEncryptString::EncryptBlock(text), "") << feature.name << " " << text;
        }
        EXPECT_TRUE(found) << feature.name;
    }
}

TEST(EncryptString, NothingWithoutTheSecrets)
{
    ScramblerHome home("scrambler.key=abc\r\nscrambler.m=3\r\nscrambler.n=1000\r\nscrambler.a=0\r\n");
    EXPECT_EQ(CEncryptString::EncryptBlock("secret"), "");
    EXPECT_EQ(CEncryptString::DecryptBlock("12345678"), "");
}

TEST(EncryptString, SettingsFileWithNonGbkBytesRoundTrips)
{
    ScramblerHome home;
    // A password whose scrambled form holds 0x80 and 0xFF, bytes that are no
    // GBK text.
    std::string password;
    for (int i = 0; i < 2000000 && password.empty(); ++i) {
        const std::string text = "pw" + std::to_string(i);
        const std::string raw = RawScrambledForm(text);
        if (raw.find('\x80') != std::string::npos && raw.find('\xFF') != std::string::npos &&
            !CEncryptString::EncryptBlock(text).empty())
            password = text;
    }
    ASSERT_FALSE(password.empty());
    const std::string raw = RawScrambledForm(password);
    const std::string file = "host=127.0.0.1\r\npassword=" + raw + "\r\nuser=root\r\n";
    const std::string path = (home.path / "config.properties").string();
    std::ofstream(path, std::ios::binary) << file;

    Config config;
    config.Attach(path.c_str());
    const std::string plain = CEncryptString::DecryptBlock(config.GetString("password", ""));
    EXPECT_EQ(plain, password);
    // Stored afresh, so the file is written from the entries, not copied.
    config.SetString("password", "");
    config.SetString("password", CEncryptString::EncryptBlock(plain).c_str());
    ASSERT_TRUE(config.SavePrivate());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), file);

    // Truncated and bit-flipped stored forms unscramble, to at most 8 bytes.
    for (std::size_t cut = 0; cut < raw.size(); ++cut) {
        const std::string plainCut = CEncryptString::DecryptBlock(Text::GbkToUtf8(raw.substr(0, cut)));
        EXPECT_LE(Text::Utf8ToGbk(plainCut).size(), 8u) << cut;
    }
    for (std::size_t bit = 0; bit < 64; ++bit) {
        std::string flipped = raw;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        const std::string plainFlipped = CEncryptString::DecryptBlock(Text::GbkToUtf8(flipped));
        EXPECT_LE(Text::Utf8ToGbk(plainFlipped).size(), 8u) << bit;
    }
}
