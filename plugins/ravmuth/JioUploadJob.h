#pragma once

// The job behind 开始 of the upload dialog: the vendor's empty database
// copied into the temporary data folder, the period's data converted into
// it, check trailers appended, the tables and attachments packed, the
// package cut into parts when asked, headers put in front, and the files
// copied into the output folder. Every step that fails fails the job with
// its message; parts already copied are then removed again.

#include <cstdint>
#include <functional>
#include <string>

namespace ZvTemplate {
class CPercentProgressBar;
class CPropertiesReader;
}

namespace Ravmuth {

struct JioFolders {
    std::string taskFolder;    // with a trailing "/"
    std::string periodFolder;  // with a trailing "/"
    std::string settingsPath;  // JIO/config.properties
    std::string tempFolder;    // with a trailing "/"
    std::string attachmentFolder;
    int period = 0;
};

struct JioJobRequest {
    std::string taskName;      // the vendor task chosen in the list
    std::string outputFolder;  // with a trailing "/"
    std::string fileName;
    bool split = false;
    std::uint64_t capacity = 0;  // 0: one file
};

// The disk capacities of list 1381's items ("自动探测" none).
std::uint64_t JioCapacityOfItem(int item);

// The steps after packing: the split when asked, the headers (head text
// from headFile) and the copy into the output folder; false after the
// failed step's message, with no part left in the output folder.
bool DeliverJio(const std::string& package, const JioJobRequest& request, const std::string& headFile);

class CJioUploadJob {
public:
    CJioUploadJob(const JioFolders& folders, const ZvTemplate::CPropertiesReader& settings)
        : m_folders(folders), m_settings(settings) {}

    void SetProgress(ZvTemplate::CPercentProgressBar* bar) { m_progress = bar; }
    void SetStatus(std::function<void(const std::string&)> status) { m_status = std::move(status); }

    // True when every step succeeded; false after the step's message.
    bool Run(const JioJobRequest& request);

private:
    bool Fail(const std::string& message);
    void Status(const std::string& text);
    // The task's key resolved against the task folder; empty when the value
    // is empty or leaves the task folder and the folder above it.
    std::string TaskPath(const std::string& key) const;

    JioFolders m_folders;
    const ZvTemplate::CPropertiesReader& m_settings;
    ZvTemplate::CPercentProgressBar* m_progress = nullptr;
    std::function<void(const std::string&)> m_status;
};

}  // namespace Ravmuth
