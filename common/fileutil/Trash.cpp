// Deleting into the user's trash, through Qt's freedesktop trash support.

#include "common/fileutil/FileUtil.h"

#include <QFile>
#include <QString>

int DeleteFileSafely(const char* path)
{
    if (!path || !*path)
        return 1;
    return QFile::moveToTrash(QString::fromUtf8(path)) ? 0 : 1;
}
