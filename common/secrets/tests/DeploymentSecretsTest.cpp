/*
 * Runs DeploymentSecrets against real files in temporary folders. WriteSecrets puts a text in
 * place and ReadSecrets fetches the raw bytes, while SecretsHome points the settings folder at a
 * test's own folder for the calls to Load. The tests cover the first creation, reading given
 * values, the bounds of the scrambler values, and a folder that cannot be used.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/secrets/DeploymentSecrets.h"
#include "platform/testsupport/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using SecretsTempDir = ZkTest::TempDir;

// Sets the environment variable for as long as the object lives, so that Load, which takes no
// folder, works inside the test's folder. It must be made before the first Load.
struct SecretsHome {
    explicit SecretsHome(const fs::path& folder) { ::setenv("QUARNE_HOME", folder.c_str(), 1); }
    ~SecretsHome() { ::unsetenv("QUARNE_HOME"); }
};

void WriteSecrets(const fs::path& folder, const std::string& text)
{
    std::ofstream(folder / "secrets.properties", std::ios::binary) << text;
}

std::string ReadSecrets(const fs::path& folder)
{
    std::ifstream in(folder / "secrets.properties", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The "${HOME}" in the user key would change if values were expanded, and the 0 for scrambler.a is
// the least value allowed there.
const char kSiteSecrets[] =
    "crypto.passphrase=test-pass-phrase18\r\n"
    "crypto.userkey=user${HOME}key\r\n"
    "scrambler.key=abcdef\r\n"
    "scrambler.m=3\r\n"
    "scrambler.n=1000\r\n"
    "scrambler.a=0\r\n";

}  // namespace

TEST(DeploymentSecrets, FirstStartCreatesAPrivateFileWithUsableValues)
{
    SecretsTempDir dir;
    const fs::path folder = dir.path / "settings";  // made on the way
    SecretsHome home(folder);

    const DeploymentSecrets first = DeploymentSecrets::Load();
    struct stat st {};
    ASSERT_EQ(::stat((folder / "secrets.properties").c_str(), &st), 0);
    // The mask leaves the permission bits; st_mode holds the file type as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(first.GetPassPhrase().size(), 18u);
    EXPECT_EQ(first.GetUserKey().size(), 18u);
    // Created values must pass the same checks as a site's own, or the scrambler would be empty.
    ASSERT_TRUE(first.GetScrambler().has_value());
    const ScramblerSecrets& scrambler = *first.GetScrambler();
    EXPECT_EQ(scrambler.key.size(), 6u);
    for (char c : scrambler.key)
        EXPECT_TRUE(c >= 'a' && c <= 'z') << scrambler.key;
    EXPECT_LT(scrambler.m, 1u << 10);
    EXPECT_GT(scrambler.n, 0u);
    EXPECT_LT(scrambler.n, 1u << 23);
    EXPECT_LT(scrambler.a, 1u << 9);

    // The next start reads the same values and leaves the file alone.
    const std::string bytes = ReadSecrets(folder);
    const DeploymentSecrets second = DeploymentSecrets::Load();
    EXPECT_EQ(second.GetPassPhrase(), first.GetPassPhrase());
    EXPECT_EQ(second.GetScrambler()->key, scrambler.key);
    // Equal bytes show that the second Load did not fill the file with new values.
    EXPECT_EQ(ReadSecrets(folder), bytes);

    // Another installation gets other values.
    SecretsTempDir other;
    EXPECT_NE(DeploymentSecrets::LoadFrom(other.path.string()).GetPassPhrase(), first.GetPassPhrase());
}

TEST(DeploymentSecrets, ReadsTheSiteValuesAsWritten)
{
    SecretsTempDir dir;
    WriteSecrets(dir.path, kSiteSecrets);
    const DeploymentSecrets secrets = DeploymentSecrets::LoadFrom(dir.path.string());
    EXPECT_EQ(secrets.GetPassPhrase(), "test-pass-phrase18");
    EXPECT_EQ(secrets.GetUserKey(), "user${HOME}key");  // never expanded
    ASSERT_TRUE(secrets.GetScrambler().has_value());
    EXPECT_EQ(secrets.GetScrambler()->key, "abcdef");
    EXPECT_EQ(secrets.GetScrambler()->m, 3u);
    EXPECT_EQ(secrets.GetScrambler()->n, 1000u);
    EXPECT_EQ(secrets.GetScrambler()->a, 0u);
}

TEST(DeploymentSecrets, RefusesScramblerSecretsOutOfBounds)
{
    // 218 is the first even length past 216, so the bound refuses this key and not the parity
    // check.
    const std::string longKey(218, 'k');
    const std::string longestKey(216, 'k');
    struct Row {
        std::string key, m, n, a;
        bool accepted;
    };
    // Each refused row holds a single bad value, so a failure points to one check. "-3" and "3x"
    // are refused because the whole text must be digits, and 99999999999 does not fit 32 bits.
    const Row rows[] = {
        {"ab", "1023", "8388607", "511", true},  // the largest constants
        {longestKey, "3", "1000", "0", true},
        {"", "3", "1000", "0", false},
        {"abc", "3", "1000", "0", false},  // odd length
        {longKey, "3", "1000", "0", false},
        {"ab", "1024", "1000", "0", false},
        {"ab", "3", "8388608", "0", false},
        {"ab", "3", "0", "0", false},  // N 0 would divide by zero
        {"ab", "3", "1000", "512", false},
        {"ab", "-3", "1000", "0", false},
        {"ab", "3x", "1000", "0", false},
        {"ab", "", "1000", "0", false},
        {"ab", "99999999999", "1000", "0", false},
    };
    for (const Row& row : rows) {
        // A fresh folder for each row, so that no file from the row before is read.
        SecretsTempDir dir;
        WriteSecrets(dir.path, "crypto.passphrase=p\r\nscrambler.key=" + row.key + "\r\nscrambler.m=" + row.m +
                                   "\r\nscrambler.n=" + row.n + "\r\nscrambler.a=" + row.a + "\r\n");
        const DeploymentSecrets secrets = DeploymentSecrets::LoadFrom(dir.path.string());
        EXPECT_EQ(secrets.GetScrambler().has_value(), row.accepted) << row.key.size() << " " << row.m << " "
                                                                    << row.n << " " << row.a;
        EXPECT_EQ(secrets.GetPassPhrase(), "p");  // the other secrets still read
    }
    // A constant that is missing refuses the scrambler as well.
    SecretsTempDir dir;
    // scrambler.a is the value left out.
    WriteSecrets(dir.path, "scrambler.key=ab\r\nscrambler.m=3\r\nscrambler.n=1000\r\n");
    EXPECT_FALSE(DeploymentSecrets::LoadFrom(dir.path.string()).GetScrambler().has_value());
}

TEST(DeploymentSecrets, GivesNothingWhenNoFileCanBeMade)
{
    SecretsTempDir dir;
    // The path then has a file as its folder: stat fails with ENOTDIR rather than ENOENT, so no
    // creation is tried, and the read fails.
    std::ofstream(dir.path / "file") << "x";  // a file where the folder should be
    const DeploymentSecrets secrets = DeploymentSecrets::LoadFrom((dir.path / "file").string());
    EXPECT_TRUE(secrets.GetPassPhrase().empty());
    EXPECT_TRUE(secrets.GetUserKey().empty());
    EXPECT_FALSE(secrets.GetScrambler().has_value());
}
