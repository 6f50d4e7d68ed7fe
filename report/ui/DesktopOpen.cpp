/*
 * Sends a file or URL to a replaceable opener, or to the desktop while none is installed; the
 * opener is shared by the whole process.
 */
#include "report/ui/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/ui/qt/DesktopProgram.h"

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
    // The path test comes first, since QUrl would read the drive letter of "C:/a.txt" as a scheme.
    const QUrl url = QFileInfo(text).isAbsolute() || QFileInfo::exists(text) ? QUrl::fromLocalFile(text)
                                                                             : QUrl(text, QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace

bool HasDesktopProgram(const std::string& path)
{
    // The leading :: picks the global function; without it this one would call itself.
    return ::HasDesktopProgram(path);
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
