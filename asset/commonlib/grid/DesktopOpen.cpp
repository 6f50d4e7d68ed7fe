/*
 * Passes a path to the installed opener, or to the desktop when there is none; an empty path fails
 * before either is asked.
 */
#include "asset/commonlib/grid/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace Tessilon {

namespace {

DesktopOpener& InstalledOpener()
{
    static DesktopOpener opener;
    return opener;
}

}  // namespace

bool OpenWithDesktop(const std::string& path)
{
    if (path.empty())
        return false;
    if (InstalledOpener())
        return InstalledOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

DesktopOpener SetDesktopOpener(DesktopOpener opener)
{
    // The old opener is moved out before the new one replaces it.
    DesktopOpener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}

}  // namespace Tessilon
