/*
 * Keeps recent file paths in an ini file, one numbered key per path; each change reads the whole
 * list, edits it in memory and writes it back.
 */
#include "client/frame/RecentFileList.h"

#include <QSettings>
#include <QString>

#include "platform/text/Text.h"

namespace RecentFileList {
namespace {

QString EntryKey(int index)
{
    return QStringLiteral("Recent File List/File%1").arg(index + 1);
}

void Write(const std::string& profilePath, const std::vector<std::string>& entries)
{
    QSettings profile(QString::fromStdString(profilePath), QSettings::IniFormat);
    for (int i = 0; i < kMaxEntries; ++i) {
        // Slots past the end are removed, or a shortened list would keep its old tail: going from
        // 4 entries to 3 must delete File4.
        if (i < static_cast<int>(entries.size()))
            profile.setValue(EntryKey(i), QString::fromStdString(entries[i]));
        else
            profile.remove(EntryKey(i));
    }
}

}  // namespace

std::vector<std::string> Read(const std::string& profilePath)
{
    QSettings profile(QString::fromStdString(profilePath), QSettings::IniFormat);
    std::vector<std::string> entries;
    for (int i = 0; i < kMaxEntries; ++i) {
        const std::string entry = profile.value(EntryKey(i)).toString().toStdString();
        // A missing key reads as an empty string and is skipped, so a gap closes at the next
        // write.
        if (!entry.empty())
            entries.push_back(entry);
    }
    return entries;
}

void Add(const std::string& profilePath, const std::string& path)
{
    std::vector<std::string> entries{path};
    // Since path already fills one place, at most 9 old entries follow it.
    for (const std::string& entry : Read(profilePath))
        if (!Text::EqualsNoCase(entry, path) && entries.size() < kMaxEntries)
            entries.push_back(entry);
    Write(profilePath, entries);
}

void Remove(const std::string& profilePath, const std::string& path)
{
    std::vector<std::string> entries;
    // Letter case counts here.
    for (const std::string& entry : Read(profilePath))
        if (entry != path)
            entries.push_back(entry);
    Write(profilePath, entries);
}

}  // namespace RecentFileList
