#pragma once

// The two installs of a whole task folder from an archive: the restore of a
// task backup (".abk", the task manager's "恢复任务") and the install of a
// task-parameter file (".apr", the last step of the task-parameter wizard).
// Both check the archive whole first and put only a complete unpack in
// place (see TaskArchive.h); messages go through MessageBox.

#include <functional>
#include <string>

class QWidget;

struct TaskUnpackRequest {
    std::string archive;  // the archive file
    std::string folder;   // where the task folder goes (mode 0), or the task folder to update (mode 1)
    int mode = 0;         // 0 a task folder named by the archive's root in folder; 1 update folder itself
    // The folder of the task opened last ("currenttask"); an install over it
    // calls closeDocuments first.
    std::string currentTaskFolder;
    std::function<void()> closeDocuments;
    QWidget* progressParent = nullptr;
};

// The restore of a backup: the file must end in ".abk" (any case). True when
// the task folder was put in place; taskFile then holds its ".kvt" (empty
// when it has none). False after the refusal or failure message, or when
// the user kept an existing folder.
bool RestoreTaskBackup(const TaskUnpackRequest& request, std::string& taskFile);

// The install of a task-parameter file. True with the installed ".kvt" in
// taskFile; false after the message of the refusal or failure, after Cancel
// of the overwrite question, or without a message when the unpacked folder
// holds no task file (nothing is then put in place).
bool InstallTaskParamFile(const TaskUnpackRequest& request, std::string& taskFile);
