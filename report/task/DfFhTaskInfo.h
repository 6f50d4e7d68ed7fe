#pragma once

// The task definition, kept in the task info file (<task>.kvt, a settings
// file): identity, name, period type, version, year and a sequence counter.
// It builds the period manager of the task's type through the period-manager
// register. Keys this class does not know are kept and written back.
//
// Values changed through the setters stay in memory until one of the two
// save operations writes them.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "report/ReportExport.h"

class CTaskTimeManager;
class Config;
class Properties;

class REPORT_API DfFhTaskInfo {
public:
    DfFhTaskInfo();
    // Copies hold settings of their own, taken from the original.
    DfFhTaskInfo(const DfFhTaskInfo& other);
    DfFhTaskInfo& operator=(const DfFhTaskInfo& other);
    virtual ~DfFhTaskInfo();

    // Binds the settings to the task info file and loads it (a missing or
    // unreadable file leaves them empty), then takes the sequence counter
    // from "task.sequence".
    void init(const char* path);

    std::string getTaskID() const;       // "task.id", default ""
    std::string getName() const;         // "task.name", default ""
    std::string getDescription() const;  // "task.description", default ""
    // "task.type"; absent or blank gives "月报".
    std::string getTaskType() const;
    int getMajorVersion() const;  // "task.version.major", default 1
    int getMinorVersion() const;  // "task.version.minor", default 0
    int getTaskClass() const;     // "task.classlevel", default 0
    // "task.year", default the current year of the local clock.
    int getYear() const;
    // "task.flag", the 32 bits of the stored signed number; default 0.
    std::uint32_t getFlag() const;

    void setTaskID(const std::string& id);
    void setName(const std::string& name);
    void setDescription(const std::string& description);
    void setTaskType(const char* type);
    void setMajorVersion(int version);
    void setMinorVersion(int version);
    void setTaskClass(int level);
    void setYear(int year);
    // Stored as a signed number: all 32 bits set are written as -1.
    void setFlag(std::uint32_t flag);

    // The sequence counter, then incremented.
    int NextSeqVal();

    // Stores the counter under "task.sequence" and replaces the bound file
    // (through a temporary file). False when no file is bound or it cannot
    // be written.
    bool save();
    // Writes the settings in the settings-file format; the counter is not
    // stored first. False when the stream fails.
    bool save(std::ostream& out) const;

    // The path given to init, unchanged.
    const std::string& getFullPath() const;
    // The task folder: the full path up to, not including, its last '/'; the
    // whole path when it holds none.
    std::string getPath() const;

    // A new period manager from the factory registered for the task's type
    // (the register falls back to its default type); null when neither is
    // registered.
    std::unique_ptr<CTaskTimeManager> getTaskTimeManager() const;

    // The task's settings, which the task document refills from the table
    // book once the book is read.
    Properties* getProperties();
    const Properties* getProperties() const;

    // False, after the message "任务不能在根目录下!", for the file-system
    // root, where no task may lie; true for any other folder.
    static bool IsValidFhTaskDir(const std::string& dir);

private:
    std::unique_ptr<Config> m_pConfig;
    int m_nSequence = 0;
};
