/*
 * Joins statements into the text of one transaction and writes it over a file that must already
 * exist.
 */
#include "asset/commonlib/maintenance/StatementFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/WriteAll.h"

namespace Tessilon {

std::string StatementFileText(const std::vector<std::string>& statements)
{
    std::string text = "START TRANSACTION;\n";
    for (const std::string& statement : statements) {
        // A statement may span lines; only its end is looked at.
        const std::size_t last = statement.find_last_not_of(" \t\r\n");
        if (last == std::string::npos)
            continue;
        text.append(statement, 0, last + 1);
        // Blanks after the last character are cut first, so "DELETE FROM t; " gets no second ";".
        if (statement[last] != ';')
            text += ';';
        text += '\n';
    }
    return text + "COMMIT;\n";
}

bool WriteStatementFile(const std::string& path, const std::vector<std::string>& statements, std::string& error)
{
    // Without O_CREAT a missing file is an error, and O_NOFOLLOW refuses a symbolic link as the
    // path's last part.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::string text = StatementFileText(statements);
    bool ok = WriteAll(fd, text.data(), text.size());
    // Kept before close, which may overwrite errno; a close that fails after a good write also
    // counts as lost data.
    int why = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok)
        error = std::strerror(why ? why : EIO);
    return ok;
}

}  // namespace Tessilon
