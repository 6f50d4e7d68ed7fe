#pragma once

// The asset line's zip packing: ZipFiles writes an archive of files and
// folders on the zip worker (common/zipworker) while this thread shows the
// progress in its own dialog or in the caller's bar, which advances by
// whole files. The abort flag (nothing here raises it) stops a run.

#include <cstdint>
#include <string>
#include <vector>

#include "asset/commonlib/ProgressDlg.h"
#include "asset/commonlib/TessilonExport.h"
#include "common/zipworker/ZipWorker.h"
#include "platform/zip/ZipCallback.h"

class QProgressBar;
class QWidget;

namespace Tessilon {

class TESSILON_API CZipUtil {
public:
    class TESSILON_API CMultiThreadCallback : public ZipWorker::ZipWorkerCallback {
    public:
        CMultiThreadCallback();
        ~CMultiThreadCallback() override;
        // False once the abort flag is raised; else the bar gets the bytes
        // of the files done.
        bool Notify(std::int64_t progress) override;
        void CallbackEnd() override;
    };

    // The prompts for a new disk of a split archive.
    class TESSILON_API CChangeDisks : public CZipCallback {
    public:
        ~CChangeDisks() override;
        bool Notify(std::int64_t code) override;
    };

    CZipUtil();
    ~CZipUtil();
    CZipUtil(const CZipUtil&) = delete;
    CZipUtil& operator=(const CZipUtil&) = delete;

    // True when the archive is complete at its path; on false nothing new
    // is at the path and the reason (if any) has been shown.
    bool ZipFiles(std::string archivePath, const std::vector<std::string>* sources, QProgressBar* bar,
                  QWidget* statusWindow);

    CProgressDlg m_dlg;
    CMultiThreadCallback m_callback;
    std::string m_strMessage;
};

// 1234567 as "1 234 567".
TESSILON_API std::string GroupDigitsBySpaces(std::int64_t value);

} // namespace Tessilon
