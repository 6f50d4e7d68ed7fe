/*
 * Prepares runs of the MySQL command-line tools without starting one. Settings and names are
 * checked first, with an empty string meaning accepted and anything else being the message. The
 * password goes into a MysqlOptionFile, and MysqlToolArguments puts that file's path into the
 * argument vector in place of the password. The option file object must exist until the child has
 * started, because its destructor closes the descriptor the child is to inherit.
 */
#include "asset/commonlib/maintenance/MysqlTools.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Format.h"

namespace Tessilon {

namespace {

// The bytes are taken as unsigned, so those from 0x80 up, which make up Chinese text, are not
// mistaken for negative values below 0x20.
bool MysqlToolHasControl(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A leading "-" would make a tool read the name as an option.
bool MysqlToolBadName(const std::string& name)
{
    return name.empty() || name[0] == '-' || MysqlToolHasControl(name);
}

}  // namespace

// A root of "/" alone ends up empty, which MysqlToolPath takes as a search on PATH; "C:\mysql\"
// becomes "C:/mysql".
std::string TrimToolRoot(std::string root)
{
    for (char& c : root)
        if (c == '\\')
            c = '/';
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

std::string MysqlToolPath(const std::string& root, const char* name, const char* fallback)
{
    const std::string trimmed = TrimToolRoot(root);
    if (trimmed.empty())
        return name;
    const std::string path = trimmed + "/bin/" + name;
    const std::string old = trimmed + "/bin/" + fallback;
    // When neither program can be executed the result is still the path with name, so a failed
    // start reports that one.
    if (::access(path.c_str(), X_OK) != 0 && ::access(old.c_str(), X_OK) == 0)
        return old;
    return path;
}

std::string CheckToolSettings(const MysqlToolSettings& settings)
{
    const std::string& port = settings.port;
    // Five characters at most keep the number well within a long for strtol: "65536" gets this far
    // and is refused by the range, "123456" is refused here.
    bool portOk = !port.empty() && port.size() <= 5;
    for (char c : port)
        portOk = portOk && c >= '0' && c <= '9';
    if (portOk) {
        const long number = ::strtol(port.c_str(), nullptr, 10);
        portOk = number >= 1 && number <= 65535;
    }
    if (!portOk)
        return Format("端口号不合法：%s", port.c_str());
    // An empty host or user passes; the name checks below refuse an empty text.
    for (const std::string* value : {&settings.host, &settings.user})
        if ((!value->empty() && (*value)[0] == '-') || MysqlToolHasControl(*value))
            return Format("连接参数不合法：%s", value->c_str());
    return {};
}

std::string CheckDatabaseName(const std::string& name)
{
    return MysqlToolBadName(name) ? Format("数据库名称不合法：%s", name.c_str()) : std::string();
}

std::string CheckTableName(const std::string& name)
{
    return MysqlToolBadName(name) ? Format("表名不合法：%s", name.c_str()) : std::string();
}

std::string MysqlOptionValue(const std::string& password)
{
    std::string value = "\"";
    for (char c : password) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '"': value += "\\\""; break;
        case '\n': value += "\\n"; break;
        case '\r': value += "\\r"; break;
        case '\t': value += "\\t"; break;
        default: value += c;
        }
    }
    return value + "\"";
}

MysqlOptionFile::~MysqlOptionFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

std::unique_ptr<MysqlOptionFile> MysqlOptionFile::Create(const std::string& password, std::string& error)
{
    // MFD_ALLOW_SEALING is needed for the seals added below; without it the kernel refuses them.
    const int fd = ::memfd_create("zkmy", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = Format("产生临时文件错误，错误代码：%d", errno);
        return nullptr;
    }
    std::unique_ptr<MysqlOptionFile> file(new MysqlOptionFile());
    file->m_nFd = fd;
    // The client ignores an option file that others may write.
    const std::string text = "[client]\npassword=" + MysqlOptionValue(password) + "\n";
    bool ok = ::fchmod(fd, 0600) == 0;
    // A write may take fewer bytes than asked, so the loop goes on from done until the whole text
    // is in the file.
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        ok = wrote > 0;
        done += ok ? static_cast<std::size_t>(wrote) : 0;
    }
    // The seals come after the last write, since F_SEAL_WRITE refuses later ones. F_SEAL_SEAL
    // fixes the set itself.
    ok = ok && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
    if (!ok) {
        error = Format("产生临时文件错误，错误代码：%d", errno);
        return nullptr;
    }
    // The child's standard descriptors are 0 to 2; 3 unless that number is
    // this one, whose copy onto itself would keep close-on-exec.
    file->m_nChildFd = fd == 3 ? 4 : 3;
    // With fd 3 the child's number is 4 and the path "/dev/fd/4"; with any other fd it is
    // "/dev/fd/3".
    file->m_strPath = "/dev/fd/" + std::to_string(file->m_nChildFd);
    return file;
}

// The text is one element of the argument vector, so its spaces need no shell quoting.
std::string MysqlClientModeOption()
{
    return "--init-command=SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
           "NO_ENGINE_SUBSTITUTION'";
}

std::vector<std::string> MysqlScriptClientOptions()
{
    return {"--sandbox", MysqlClientModeOption()};
}

std::vector<std::string> MysqlToolArguments(const std::string& program, const MysqlToolSettings& settings,
                                            const char* charset, const MysqlOptionFile* optionFile)
{
    // The tools accept --defaults-extra-file only ahead of the other options, so its place right
    // after the program must stay. The password and database of the settings are not added here.
    std::vector<std::string> arguments{program};
    if (optionFile)
        arguments.push_back("--defaults-extra-file=" + optionFile->Path());
    arguments.push_back(std::string("--default-character-set=") + charset);
    arguments.push_back("--host=" + settings.host);
    arguments.push_back("--port=" + settings.port);
    arguments.push_back("--user=" + settings.user);
    return arguments;
}

}  // namespace Tessilon
