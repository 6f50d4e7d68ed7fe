#pragma once

// Reads back what a test printed: runs pdftotext or pdfinfo on the PDF with
// an argument vector (no shell) and returns their standard output.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace GdiTest {

// The output of the program, or nullopt-like empty text with ok false.
inline bool RunTool(const std::vector<std::string>& args, std::string* output)
{
    output->clear();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return false;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The text of one page (from 1), or of all pages when page is 0.
inline std::string PdfText(const std::string& path, int page = 0)
{
    std::vector<std::string> args{"pdftotext", "-layout"};
    if (page > 0) {
        args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    }
    args.insert(args.end(), {path, "-"});
    std::string out;
    RunTool(args, &out);
    return out;
}

inline int PdfPageCount(const std::string& path)
{
    std::string out;
    if (!RunTool({"pdfinfo", path}, &out))
        return -1;
    const auto at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

// The sizes in points of pages 1 to last, "w x h" joined by "; ".
inline std::string PdfPageSizes(const std::string& path, int last)
{
    std::string out;
    RunTool({"pdfinfo", "-f", "1", "-l", std::to_string(last), path}, &out);
    std::string sizes;
    std::size_t from = 0;
    while (from < out.size()) {
        std::size_t end = out.find('\n', from);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(from, end - from);
        from = end + 1;
        const std::size_t at = line.find(" size:");
        if (line.rfind("Page ", 0) != 0 || at == std::string::npos)
            continue;
        std::string size = line.substr(at + 6, line.find(" pts") - at - 6);
        size.erase(0, size.find_first_not_of(' '));
        sizes += (sizes.empty() ? "" : "; ") + size;
    }
    return sizes;
}

// A temporary file name, removed with the object.
class TempPdf {
public:
    explicit TempPdf(const std::string& stem)
    {
        char name[] = "/tmp/zkpdfXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        m_path = std::string(name) + "-" + stem + ".pdf";
        unlink(name);
    }
    ~TempPdf() { unlink(m_path.c_str()); }
    TempPdf(const TempPdf&) = delete;
    TempPdf& operator=(const TempPdf&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace GdiTest
