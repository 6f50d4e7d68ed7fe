#pragma once

// The client's zip helper: CompressFiles writes an archive of files and
// folders on the zip worker (common/zipworker) while this thread shows the
// progress in its own dialog or in the caller's bar; and the callbacks
// that other writers and readers hand to an archive directly.

#include <cstdint>
#include <string>
#include <vector>

#include "common/zipworker/ZipWorker.h"
#include "platform/zip/ZipCallback.h"
#include "report/ui/ProgressDlg.h"

class QProgressBar;
class QWidget;

class CZipUtil {
public:
    // The worker's progress: the bar moves by the bytes of each block.
    class CMultiThreadCallback : public ZipWorker::ZipWorkerCallback {
    public:
        CMultiThreadCallback();
        ~CMultiThreadCallback() override;
        bool Notify(std::int64_t progress) override;
        void CallbackEnd() override;
    };

    // A bar that the calling thread moves from 0 to 100 per entry.
    class CSingleTheadProgress : public CZipActionCallback {
    public:
        explicit CSingleTheadProgress(QProgressBar* bar = nullptr);
        ~CSingleTheadProgress() override;
        void Init(const char* fileInArchive = nullptr, const char* externalFile = nullptr) override;
        bool Notify(std::int64_t progress) override;

        QProgressBar* m_pProgressBar;
    };

    // The prompts for a new disk of an archive spanned over removable disks.
    class CChangeDisks : public CZipCallback {
    public:
        ~CChangeDisks() override;
        bool Notify(std::int64_t code) override;
    };

    // A progress dialog of its own over all entries of an archive.
    class CSelfProgressCallback : public CZipActionCallback {
    public:
        CSelfProgressCallback(QWidget* parent, int count);
        ~CSelfProgressCallback() override;
        void Begin(const std::string& name);
        void Init(const char* fileInArchive = nullptr, const char* externalFile = nullptr) override;
        bool Notify(std::int64_t progress) override;
        void CallbackEnd() override;
        void CloseDialog();

        int m_nFinished = 0;
        int m_nShownPos = -1;  // the position the bar was last given
        int m_nCount;
        std::string m_strName;
        QWidget* m_pParent;
        Report::CProgressDlg m_dlg;
    };

    CZipUtil();
    ~CZipUtil();
    CZipUtil(const CZipUtil&) = delete;
    CZipUtil& operator=(const CZipUtil&) = delete;

    // Writes the archive of files (element 0 an optional root, then files
    // and folders, a folder with a trailing "/" or "\" with its content).
    // Without a bar the own dialog shows the title; a given status window
    // shows it instead. True when the archive is complete at its path; on
    // false nothing new is at the path and the reason has been shown.
    bool CompressFiles(const std::string& archive, const std::vector<std::string>& files, QProgressBar* bar,
                       QWidget* status);

    Report::CProgressDlg m_dlg;
    CMultiThreadCallback m_callback;
    std::string m_strTitle;
    // A task backup names its task folder here: a link inside it to a file
    // of that folder is stored as the file; other links stay out.
    std::string m_strLinkedFilesInside;
};

// Deletes the file; false for an empty path or a failure, which shows
// "不能删除文件 %s。" when showMessage is set.
bool RemoveExistingFile(const char* path, bool showMessage);
