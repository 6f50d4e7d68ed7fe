/*
 * Answers whether some program is registered for a file's MIME type by reading the desktop's own
 * text files. The type's name and aliases are looked for in the XDG data folders first, then in
 * the collected mimeapps.list files. The first match ends the search, so the order of the steps
 * affects the cost but not the answer.
 */
#include "platform/ui/qt/DesktopProgram.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

// The home folder comes first, then the entries of the colon-separated list. An unset variable and
// an empty one both give the default: without XDG_DATA_HOME the first folder is .local/share under
// the home directory.
QStringList DesktopXdgFolders(const char* homeVariable, const QString& homeDefault, const char* listVariable,
                              const QString& listDefault)
{
    QStringList folders;
    const QString home = qEnvironmentVariable(homeVariable);
    folders << (home.isEmpty() ? QDir::homePath() + homeDefault : home);
    const QString list = qEnvironmentVariable(listVariable);
    folders << (list.isEmpty() ? listDefault : list).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

// A "key=type;type;" line of the file's text that names one of the types
// (without keys: a line whose key is one of the types and has a value).
bool DesktopListsType(const QString& file, const QStringList& keys, const QStringList& types)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without a key: blank lines, section headers without an equals sign, and
        // lines that start with one.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QStringList values = line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // With keys given, "MimeType=text/plain;text/html;" matches when one of its values is a
        // wanted type. Without keys the type is the key itself: "text/plain=a.desktop;" matches,
        // while "text/plain=" names no program and does not.
        const bool byKey = keys.isEmpty() ? types.contains(key) : keys.contains(key);
        if (byKey && (keys.isEmpty() ? !values.isEmpty()
                                     : std::any_of(values.begin(), values.end(),
                                                   [&](const QString& v) { return types.contains(v.trimmed()); })))
            return true;
    }
    return false;
}

}  // namespace

bool HasDesktopProgram(const std::string& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    // The default type means that the file was not recognised, so there is no specific type to
    // look for.
    if (!mime.isValid() || mime.isDefault())
        return false;
    // A list may name the type by an alias, so the aliases count as well as the main name.
    QStringList types = mime.aliases();
    types.prepend(mime.name());
    const QStringList data = DesktopXdgFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                               QStringLiteral("/usr/local/share:/usr/share"));
    QStringList lists;
    for (const QString& folder : DesktopXdgFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS",
                                                   QStringLiteral("/etc/xdg")))
        lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString& folder : data) {
        const QString applications = folder + QStringLiteral("/applications");
        // mimeinfo.cache: "type=a.desktop;b.desktop;".
        if (DesktopListsType(applications + QStringLiteral("/mimeinfo.cache"), {}, types))
            return true;
        lists << applications + QStringLiteral("/mimeapps.list");
        // Reached when the folder's cache gave no match, since this opens the desktop entries one
        // by one. A missing folder gives an empty list.
        const QStringList entries = QDir(applications).entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString& entry : entries)
            if (DesktopListsType(applications + '/' + entry, {QStringLiteral("MimeType")}, types))
                return true;
    }
    for (const QString& list : lists)
        if (DesktopListsType(list, {}, types))
            return true;
    return false;
}
