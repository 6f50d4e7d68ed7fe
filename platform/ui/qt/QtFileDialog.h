#pragma once

// The program's file dialog: QFileDialog with the filter of the request.
// A dialog without a start folder starts in the user's home folder; the
// process's current folder is never used or changed. Without a parent of
// its own the dialog opens over the active window.

#include "platform/ui/FileDialog.h"
#include "platform/ui/qt/UiQtExport.h"

class QWidget;

class PLATFORM_UIQT_API QtFileDialog : public FileDialogSink {
public:
    explicit QtFileDialog(QWidget* parent = nullptr) : m_pParent(parent) {}
    bool Show(const FileDialogRequest& request, std::string& path) override;
    bool ShowFiles(const FileDialogRequest& request, std::vector<std::string>& paths) override;
    void SetParent(QWidget* parent) { m_pParent = parent; }

private:
    QWidget* Owner() const;

    QWidget* m_pParent;
};
