#pragma once

// The library-side file dialog, beside MessageBox: library and client code
// ask for a file name with the original's filter text ("XML文件(*.xml)|
// *.xml||"); the program installs a sink that shows a real dialog, tests
// install a RecordingFileDialog that answers as scripted and keeps every
// request. With no sink installed every dialog is cancelled. An open dialog
// may also let the user choose several files at once (GetFileNames).

#include <deque>
#include <string>
#include <vector>

#include "platform/Export.h"

struct PLATFORM_API FileDialogRequest {
    bool open = true;          // false: a save dialog
    std::string title;         // empty: the toolkit's own
    std::string defaultExt;    // without the dot: appended when the name has none
    std::string fileName;      // the name proposed
    std::string filter;        // "name|patterns|name|patterns||"
    std::string initialDir;    // empty: the user's home folder
};

class PLATFORM_API FileDialogSink {
public:
    virtual ~FileDialogSink() = default;
    // True with the chosen path; false when the user cancelled.
    virtual bool Show(const FileDialogRequest& request, std::string& path) = 0;
    // An open dialog that takes several files: true with at least one
    // chosen path. A sink that offers no such dialog lets one file be chosen.
    virtual bool ShowFiles(const FileDialogRequest& request, std::vector<std::string>& paths);
};

// Installs the process-wide sink (not owned; null removes it) and returns the
// one installed before.
PLATFORM_API FileDialogSink* SetFileDialogSink(FileDialogSink* sink);

// Asks the installed sink; the default extension is appended to a chosen
// name without an extension.
PLATFORM_API bool GetFileName(const FileDialogRequest& request, std::string& path);

// Asks the installed sink for one or more existing files to open; paths
// gets the chosen ones (full paths, in the dialog's order). False when the
// user cancelled or chose nothing.
PLATFORM_API bool GetFileNames(const FileDialogRequest& request, std::vector<std::string>& paths);

// Splits the original's filter text into (name, patterns) pairs.
PLATFORM_API std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& filter);

// A sink for tests: records every request; answers with the scripted paths
// in turn (an empty one cancels), then cancels. An answer of several files
// serves a dialog of several files; a one-file dialog takes its first.
// Installs itself for its lifetime.
class PLATFORM_API RecordingFileDialog : public FileDialogSink {
public:
    RecordingFileDialog();
    ~RecordingFileDialog() override;
    RecordingFileDialog(const RecordingFileDialog&) = delete;
    RecordingFileDialog& operator=(const RecordingFileDialog&) = delete;

    bool Show(const FileDialogRequest& request, std::string& path) override;
    bool ShowFiles(const FileDialogRequest& request, std::vector<std::string>& paths) override;
    void Answer(std::string path);
    // An empty list cancels.
    void AnswerFiles(std::vector<std::string> paths) { m_answers.push_back(std::move(paths)); }
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    FileDialogSink* m_previous;
    std::deque<std::vector<std::string>> m_answers;
    std::vector<FileDialogRequest> m_requests;
};
