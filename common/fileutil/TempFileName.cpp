/*
 * Has mkstemp pick and create the file in one step, so two callers cannot be given the same name.
 */
#include "common/fileutil/TempFileName.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

std::string CreateTempFileName(const char* prefix)
{
    const char* folder = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as not set.
    std::string pattern = folder && *folder ? folder : "/tmp";
    pattern += "/";
    pattern += prefix ? prefix : "";
    pattern += "XXXXXX";
    // mkstemp writes the chosen characters over the six X in place, so it needs a writable copy
    // with its own terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp makes the file with mode 0600.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        (void)MessageBox(Format("产生临时文件错误，错误代码：%d", errno), {}, MB_OK | MB_ICONERROR);
        return {};
    }
    ::close(fd);
    return name.data();
}
