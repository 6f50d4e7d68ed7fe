#pragma once

// The system clipboard behind the library's clipboard interface
// (platform/ui/Clipboard.h), over QClipboard and QMimeData. Format names
// are MIME names; "text/plain" reads whatever text the clipboard offers, as
// UTF-8. Data set after Empty are handed to the system clipboard at Close,
// in one QMimeData. Use it on the thread of the QGuiApplication; without
// one, Open fails.

#include <memory>

#include "platform/ui/Clipboard.h"
#include "platform/ui/qt/UiQtExport.h"

class QMimeData;

class PLATFORM_UIQT_API QtClipboard : public Clipboard {
public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

    bool Open() override;
    bool Empty() override;
    bool SetData(const std::string& format, const std::string& bytes) override;
    bool HasData(const std::string& format) const override;
    bool GetData(const std::string& format, std::string& bytes) const override;
    void Close() override;

private:
    bool m_bOpen = false;
    std::unique_ptr<QMimeData> m_pPending;  // set between Empty and Close
};

// Makes the system clipboard the process-wide current clipboard (once; the
// program calls it at start-up, after creating its application object).
PLATFORM_UIQT_API void InstallQtClipboard();
