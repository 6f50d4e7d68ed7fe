#include "report/ui/DesktopOpen.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>

namespace Report {

namespace {

DesktopOpener& Opener()
{
    static DesktopOpener opener;
    return opener;
}

bool OpenThroughDesktop(const std::string& target)
{
    const QString text = QString::fromStdString(target);
    const QUrl url = QFileInfo(text).isAbsolute() || QFileInfo::exists(text) ? QUrl::fromLocalFile(text)
                                                                             : QUrl(text, QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

QStringList XdgFolders(const char* homeVariable, const QString& homeDefault, const char* listVariable,
                       const QString& listDefault)
{
    QStringList folders;
    const QString home = qEnvironmentVariable(homeVariable);
    folders << (home.isEmpty() ? QDir::homePath() + homeDefault : home);
    const QString list = qEnvironmentVariable(listVariable);
    folders << (list.isEmpty() ? listDefault : list).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

// A "key=type;type;" line of the file's text that names one of the types.
bool ListsType(const QString& file, const QStringList& keys, const QStringList& types)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QStringList values = line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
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
    if (!mime.isValid() || mime.isDefault())
        return false;
    QStringList types = mime.aliases();
    types.prepend(mime.name());
    const QStringList data = XdgFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                        QStringLiteral("/usr/local/share:/usr/share"));
    QStringList lists;
    for (const QString& folder : XdgFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS",
                                            QStringLiteral("/etc/xdg")))
        lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString& folder : data) {
        const QString applications = folder + QStringLiteral("/applications");
        // mimeinfo.cache: "type=a.desktop;b.desktop;".
        if (ListsType(applications + QStringLiteral("/mimeinfo.cache"), {}, types))
            return true;
        lists << applications + QStringLiteral("/mimeapps.list");
        const QStringList entries = QDir(applications).entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString& entry : entries)
            if (ListsType(applications + '/' + entry, {QStringLiteral("MimeType")}, types))
                return true;
    }
    for (const QString& list : lists)
        if (ListsType(list, {}, types))
            return true;
    return false;
}

bool OpenWithDesktop(const std::string& target)
{
    if (target.empty())
        return false;
    return Opener() ? Opener()(target) : OpenThroughDesktop(target);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener)
{
    DesktopOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

}  // namespace Report
