#pragma once

// Dialog 211 "装入任务参数": a source file and a target folder for loading a
// task parameter file (mode 0 "*.fpar", 1 "*.apr"), restoring a task backup
// (2 "*.abk", "任务恢复") or converting a 1.0 task file (3 "*.kvt"). What is
// loaded is the caller's work.
//
// The drives of combo 1121 are "/", the home folder and the volumes mounted
// under /media and /run/media; the source file's browser starts in the one
// chosen. The target folder starts as the home folder.

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QDialog;

namespace Quarne {

class DfDlgTaskLoad {
public:
    explicit DfDlgTaskLoad(QWidget* parent = nullptr);
    ~DfDlgTaskLoad();
    DfDlgTaskLoad(const DfDlgTaskLoad&) = delete;
    DfDlgTaskLoad& operator=(const DfDlgTaskLoad&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    // "/", the home folder, then the mount points under /media and
    // /run/media that the mount table (by default the process's) lists, in
    // name order.
    static std::vector<std::string> ListDrives(const std::string& mountTable = "/proc/self/mounts");

    int m_nMode = 0;
    std::string m_strTargetDir;
    std::string m_strSourceFile;
    std::string m_strSourceDrive;

private:
    bool OnInitDialog();
    void OnOK();
    void OnFindSource();
    void OnFindTarget();
    void TakeValues();
    void ShowValues();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
