#pragma once

// The task-parameter wizard "装入任务参数": step 1 chooses the ".apr" file,
// step 2 installing it as a new task in a folder or updating the current
// task, step 3 unpacks it (InstallParamFile, through TaskUnpack.h, which
// checks the archive whole and puts only a complete unpack in place).

#include <functional>
#include <string>

#include "platform/ui/qt/WizardSheet.h"

class CUpLoadTaskParamPage1;
class CUpLoadTaskParamPage2;
class CUpLoadTaskParamPage3;

class CUpLoadTaskParamSheet : public CWizardSheet {
public:
    explicit CUpLoadTaskParamSheet(QWidget* parent = nullptr);
    ~CUpLoadTaskParamSheet() override;

    // The installed task file; empty when nothing was installed.
    std::string GetTaskFile() const { return m_strTaskFile; }
    bool InstallParamFile();

    std::string m_strParamFile;
    std::string m_strTargetDir;
    std::string m_strTaskFile;
    int m_nMode = 0;  // 0 "装入并新建任务", 1 "更新当前任务参数"
    // The task refreshed by mode 1; set before DoModal, may be empty.
    std::string m_strCurrentTaskDir;
    // The folder of the application's "currenttask" and how to close the
    // client's documents before that folder is installed over.
    std::string m_strOpenTaskDir;
    std::function<void()> m_closeDocuments;
    // The folder chooser of button 1003 (getDirectory by default).
    std::function<int(std::string&)> m_chooseFolder;

private:
    CUpLoadTaskParamPage1* m_pPage1;
    CUpLoadTaskParamPage2* m_pPage2;
    CUpLoadTaskParamPage3* m_pPage3;
};
