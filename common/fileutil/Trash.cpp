// Deleting into the user's trash, through Qt's freedesktop trash support.

#include "common/fileutil/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

int DeleteFileSafely(const char* path)
{
    if (!path || !*path)
        return 1;
    // Without the user's data folder Qt looks for a trash at the top of the
    // file's mount and may make one relative to the current folder: the
    // folder of the home trash is made first.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty() && !QDir(data).exists()) {
        QDir().mkpath(data);
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFile::moveToTrash(QString::fromUtf8(path)) ? 0 : 1;
}
