/*
 * Passes file name requests to the one installed sink and checks what comes back: a cancelled or
 * empty choice becomes false, and the caller's output is written only on success. A one-file
 * choice may gain the default extension; a choice of several files is returned as picked. The
 * recording sink swaps itself in when constructed and puts the former sink back when destroyed, so
 * nested ones must end in reverse order.
 */
#include "platform/ui/FileDialog.h"

#include <utility>

namespace {

FileDialogSink* g_pFileDialogSink = nullptr;

}  // namespace

FileDialogSink* SetFileDialogSink(FileDialogSink* sink)
{
    FileDialogSink* previous = g_pFileDialogSink;
    g_pFileDialogSink = sink;
    return previous;
}

bool GetFileName(const FileDialogRequest& request, std::string& path)
{
    std::string chosen;
    if (g_pFileDialogSink == nullptr || !g_pFileDialogSink->Show(request, chosen) || chosen.empty())
        return false;
    // A dot starts an extension only after the last slash: with defaultExt "xml", "/a.b/plan"
    // becomes "/a.b/plan.xml", while "/a/plan.txt" stays as it is.
    const std::size_t slash = chosen.rfind('/');
    const std::size_t dot = chosen.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExt && !request.defaultExt.empty())
        chosen += "." + request.defaultExt;
    path = chosen;
    return true;
}

bool FileDialogSink::ShowFiles(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    std::string path;
    if (!Show(request, path) || path.empty())
        return false;
    paths.push_back(path);
    return true;
}

bool GetFileNames(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    std::vector<std::string> chosen;
    if (g_pFileDialogSink == nullptr || !g_pFileDialogSink->ShowFiles(request, chosen))
        return false;
    // Empty names go before the check, so a sink that returned nothing else counts as cancelled.
    std::erase(chosen, std::string());
    if (chosen.empty())
        return false;
    paths = std::move(chosen);
    return true;
}

std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes size() so that a closing bar still yields a last empty part: "A|*.a||"
    // splits into "A", "*.a", "" and "", which gives one pair.
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::size_t end = bar == std::string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;  // the closing "||"
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

RecordingFileDialog::RecordingFileDialog() : m_previous(SetFileDialogSink(this)) {}

RecordingFileDialog::~RecordingFileDialog()
{
    SetFileDialogSink(m_previous);
}

void RecordingFileDialog::Answer(std::string path)
{
    std::vector<std::string> paths;
    // An empty path is queued as an empty list, so a scripted cancel still takes its turn.
    if (!path.empty())
        paths.push_back(std::move(path));
    m_answers.push_back(std::move(paths));
}

bool RecordingFileDialog::Show(const FileDialogRequest& request, std::string& path)
{
    m_requests.push_back(request);
    if (m_answers.empty())
        return false;
    std::vector<std::string> paths = std::move(m_answers.front());
    m_answers.pop_front();
    if (paths.empty())
        return false;
    // The whole answer has left the queue, so its other paths are not kept for the next dialog.
    path = std::move(paths.front());
    return !path.empty();
}

bool RecordingFileDialog::ShowFiles(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    m_requests.push_back(request);
    if (m_answers.empty())
        return false;
    paths = std::move(m_answers.front());
    m_answers.pop_front();
    return !paths.empty();
}
