#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/crypto/Crypto.h"
#include "report/crypto/CryptoFactoryRegister.h"
#include "report/crypto/CryptoHelper.h"
#include "report/tests/TestSupport.h"

namespace {

const char* const kCryptoProviders[] = {"WinAPICrypto", "QulFUSZsqcxr"};

// A provider whose ciphers count their destruction and can be told to fail.
struct CryptoProbe {
    static inline int destroyed = 0;
    static inline bool failInit = false;
    static inline bool failEncrypt = false;
};

class ProbeCrypto : public Crypto {
public:
    ~ProbeCrypto() override { ++CryptoProbe::destroyed; }
    int init(const unsigned char*, int) override { return CryptoProbe::failInit ? 0 : 1; }
    int encrypt(const unsigned char* data, int length, std::vector<unsigned char>& out) override
    {
        out.assign(data, data + length);
        return CryptoProbe::failEncrypt ? 0 : 1;
    }
    int decrypt(const unsigned char* data, int length, std::vector<unsigned char>& out) override
    {
        out.assign(data, data + length);
        return 0;
    }
};

class ProbeCryptoFactory : public CryptoFactory {
public:
    explicit ProbeCryptoFactory(int* deleted = nullptr) : m_pDeleted(deleted) {}
    ~ProbeCryptoFactory() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
    }
    Crypto* getCryptoInstance() override { return new ProbeCrypto(); }

private:
    int* m_pDeleted;
};

}  // namespace

TEST(CryptoHelper, EncryptsAsTheOldInstallationsStored)
{
    struct Row {
        const char* key;
        const char* text;
        const char* stored;
    };
    const Row rows[] = {
        {"abc", "a", "Sg=="},  // RC4 keeps the length: one byte, four characters
        {"abc", "口令", "lD4oLg=="},  // the GBK bytes are encrypted
        {"test-pass-phrase18", "secret", "IbTj23uH"},
    };
    for (const char* provider : kCryptoProviders) {
        for (const Row& row : rows) {
            EXPECT_EQ(CryptoHelper::encrypt_Base64Encode(row.text, provider, row.key), row.stored) << provider;
            for (const char* reader : kCryptoProviders)
                EXPECT_EQ(CryptoHelper::base64Decode_Decrypt(row.stored, reader, row.key), row.text) << reader;
        }
    }
}

TEST(CryptoHelper, DecodesStoredValuesByTheOldRules)
{
    struct Row {
        const char* stored;
        const char* text;
    };
    const Row rows[] = {
        {"=abc", "=abc"},            // not Base64: unchanged
        {"S=g=", "S=g="},            // "=" in place two
        {"IbTj23uH\n", "IbTj23uH\n"},  // a trailing line break makes it plain text
        {"IbTj23uH ", "IbTj23uH "},
        {"Ib", "Ib"},                // ends inside a group
        {"plain", "plain"},
        {"我的密码", "我的密码"},     // no alphabet character at all
        {"IbTj\r\n23uH", "secret"},  // inner line breaks are skipped
        {"IbTj23u", "sec"},          // ends while place four is sought: group dropped
        {"IbTj23uH=", "IbTj23uH="},  // "=" in place one
    };
    for (const Row& row : rows)
        EXPECT_EQ(CryptoHelper::base64Decode_Decrypt(row.stored, "WinAPICrypto", "test-pass-phrase18"),
                  row.text)
            << row.stored;
    for (const char* stored : {"Sg==", "Sg=", "Sg==trailing", "S\r\ng=="})  // nothing after the padding is read
        EXPECT_EQ(CryptoHelper::base64Decode_Decrypt(stored, "WinAPICrypto", "abc"), "a") << stored;
    EXPECT_EQ(CryptoHelper::base64Decode_Decrypt("", "WinAPICrypto", "abc"), "");
    EXPECT_EQ(CryptoHelper::base64Decode_Decrypt(nullptr, "WinAPICrypto", "abc"), "");
}

TEST(CryptoHelper, FallsBackToTheDecodedBytesCutAtTheirFirstZero)
{
    // "YWJjAGRlZg==" is "abc\0def": without a usable cipher the decoded
    // bytes are the text, up to the zero.
    EXPECT_EQ(CryptoHelper::base64Decode_Decrypt("YWJjAGRlZg==", "NoSuchProvider", "abc"), "abc");
    EXPECT_EQ(CryptoHelper::base64Decode_Decrypt("YWJjAGRlZg==", "WinAPICrypto", ""), "abc");
    EXPECT_EQ(CryptoHelper::base64Decode_Decrypt("YWJjAGRlZg==", "WinAPICrypto", nullptr), "abc");

    // Another pass phrase does not fail: it gives other bytes, cut at a zero.
    const std::string stored = CryptoHelper::encrypt_Base64Encode("a longer secret text", "WinAPICrypto", "one");
    const std::string other = CryptoHelper::base64Decode_Decrypt(stored.c_str(), "WinAPICrypto", "two");
    EXPECT_NE(other, "a longer secret text");
    EXPECT_EQ(other.find('\0'), std::string::npos);

    // Truncated and bit-flipped stored values decrypt to something, never
    // longer than the value.
    for (std::size_t cut = 0; cut <= stored.size(); ++cut) {
        const std::string part = stored.substr(0, cut);
        EXPECT_LE(CryptoHelper::base64Decode_Decrypt(part.c_str(), "WinAPICrypto", "one").size(), part.size());
    }
    for (std::size_t bit = 0; bit < stored.size() * 8; ++bit) {
        std::string flipped = stored;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        const std::string plain = CryptoHelper::base64Decode_Decrypt(flipped.c_str(), "WinAPICrypto", "one");
        EXPECT_LE(plain.size(), flipped.size() * 3) << bit;
    }
}

TEST(CryptoHelper, RefusalStoresNothing)
{
    // Never the Base64 of the plain text: the caller keeps its old value.
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", "NoSuchProvider", "abc"), "");
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", nullptr, "abc"), "");
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", "WinAPICrypto", ""), "");
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", "WinAPICrypto", nullptr), "");
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("", "WinAPICrypto", "abc"), "");

    CryptoFactoryRegister::getInstance()->registerFactory("ProbeProvider", new ProbeCryptoFactory());
    CryptoProbe::destroyed = 0;
    CryptoProbe::failInit = true;
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", "ProbeProvider", "abc"), "");
    CryptoProbe::failInit = false;
    CryptoProbe::failEncrypt = true;
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", "ProbeProvider", "abc"), "");
    CryptoProbe::failEncrypt = false;
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("a", "ProbeProvider", "abc"), "YQ==");
    // A failing decryption gives the decoded bytes.
    EXPECT_EQ(CryptoHelper::base64Decode_Decrypt("YQ==", "ProbeProvider", "abc"), "a");
    // Every cipher was deleted through the interface.
    EXPECT_EQ(CryptoProbe::destroyed, 4);
}

TEST(CryptoFactoryRegister, ProvidersByName)
{
    CryptoFactoryRegister* registry = CryptoFactoryRegister::getInstance();
    EXPECT_EQ(registry->getDefaultFactoryName(), "WinAPICrypto");
    ASSERT_NE(registry->getFactory("WinAPICrypto"), nullptr);
    ASSERT_NE(registry->getFactory("QulFUSZsqcxr"), nullptr);
    EXPECT_EQ(registry->getFactory("winapicrypto"), nullptr);
    EXPECT_EQ(registry->getFactory(nullptr), nullptr);

    // The registry outlives the test: the counter must too.
    static int deleted = 0;
    registry->registerFactory("ReplacedProvider", new ProbeCryptoFactory(&deleted));
    registry->registerFactory("ReplacedProvider", new ProbeCryptoFactory(&deleted));
    EXPECT_EQ(deleted, 1);  // the first one
    const std::list<std::string> names = registry->getAllFactories();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "QulFUSZsqcxr"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ReplacedProvider"), names.end());
}

TEST(CryptoHelper, PassPhraseComesFromTheDeploymentSecrets)
{
    ReportTest::TempDir dir;
    ::setenv("QUARNE_HOME", dir.path.c_str(), 1);
    ReportTest::WriteFile(dir / "secrets.properties", "crypto.passphrase=test-pass-phrase18\r\n");
    EXPECT_EQ(CryptoHelper::getPassword(), "test-pass-phrase18");
    EXPECT_EQ(CryptoHelper::encrypt_Base64Encode("secret", "WinAPICrypto", CryptoHelper::getPassword().c_str()),
              "IbTj23uH");
    ReportTest::WriteFile(dir / "secrets.properties", "crypto.userkey=only\r\n");
    EXPECT_EQ(CryptoHelper::getPassword(), "");
    ::unsetenv("QUARNE_HOME");
}
