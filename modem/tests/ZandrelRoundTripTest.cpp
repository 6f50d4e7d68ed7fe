// Files sent over the pty pair arrive byte-equal under the names they were
// sent by, in both directions of one call: the sizes around the block of
// the output buffer, names in Chinese and with blanks, and contents that
// hold the header's own markers and separator bytes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <map>

#include "ZandrelCallFixture.h"

using namespace ZandrelTest;

namespace {

// What one save folder holds: each file's name and bytes.
std::map<std::string, QByteArray> FolderFiles(const std::string& folder)
{
    std::map<std::string, QByteArray> files;
    for (const QFileInfo& info :
         QDir(QString::fromStdString(folder)).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        files[info.fileName().toStdString()] = ReadAll(info.filePath().toStdString());
    return files;
}

// Names the files that differ, with their sizes on both sides.
std::string Differences(const std::map<std::string, QByteArray>& sent,
                        const std::map<std::string, QByteArray>& arrived)
{
    std::string text;
    for (const auto& [name, bytes] : sent) {
        const auto found = arrived.find(name);
        if (found == arrived.end())
            text += name + ": missing\n";
        else if (found->second != bytes)
            text += name + ": " + std::to_string(bytes.size()) + " bytes sent, " +
                    std::to_string(found->second.size()) + " arrived, differing from byte " +
                    std::to_string(std::mismatch(bytes.begin(), bytes.end(), found->second.begin(),
                                                 found->second.end()).first - bytes.begin()) + "\n";
    }
    for (const auto& [name, bytes] : arrived)
        if (!sent.count(name))
            text += name + ": arrived, never sent (" + std::to_string(bytes.size()) + " bytes)\n";
    return text;
}

class ZandrelRoundTrip : public ZandrelCall {};

TEST_F(ZandrelRoundTrip, FilesArriveAsTheyWereSent)
{
    const QByteArray looksLikeAHeader = Header("inner.bin", "3") + "abc" + QByteArray("\x05\x13\x10\r\n", 5);
    const std::map<std::string, QByteArray> files[2] = {
        {
            {"空.txt", {}},
            {"1", "x"},
            {"报表 2026-12.fdt", Pattern(511)},
            {"block.bin", Pattern(512)},
            {"block+1.bin", Pattern(513)},
            {"header inside", looksLikeAHeader + Pattern(2000) + looksLikeAHeader},
            {"汇总库.dbf", Pattern(70000)},
        },
        {
            {"back.dat", Pattern(1537)},
            {"回传 文件", Pattern(3)},
        },
    };
    Call(0, "5551234");
    for (int from : {0, 1}) {
        for (const auto& [name, bytes] : files[from]) {
            Send(from, Source(name, bytes));
            ASSERT_TRUE(Settled()) << name;
        }
    }
    // A send ends when its last block has left; the peer may still be reading.
    for (int to : {1, 0}) {
        const std::string folder = m_dialogs[to]->SaveFolder();
        (void)QTest::qWaitFor([&] { return Differences(files[1 - to], FolderFiles(folder)).empty(); }, 5000);
        EXPECT_EQ(Differences(files[1 - to], FolderFiles(folder)), "") << "to " << to;
    }
    EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
