/*
 * Presents a task's settings as typed values held in one Config, with defaults supplied on
 * reading. The sequence counter is the exception: init copies it out of the settings, NextSeqVal
 * advances the copy, and the save without arguments puts it back. Code that works on the settings
 * through getProperties therefore does not see the running counter.
 */
#include "report/task/DfFhTaskInfo.h"

#include <ctime>
#include <ostream>

#include "common/config/Config.h"
#include "platform/fs/RootFolder.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/OpNewTaskTimeManager.h"
#include "report/tasktime/TaskTimeManagerRegister.h"

namespace {

constexpr const char* kDefaultTaskType = "月报";

int CurrentYear()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900, so 124 means 2024.
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

}  // namespace

DfFhTaskInfo::DfFhTaskInfo() : m_pConfig(std::make_unique<Config>()) {}

// The counter is copied too, so original and copy hand out the same next numbers independently.
DfFhTaskInfo::DfFhTaskInfo(const DfFhTaskInfo& other)
    : m_pConfig(std::make_unique<Config>(*other.m_pConfig)), m_nSequence(other.m_nSequence)
{
}

DfFhTaskInfo& DfFhTaskInfo::operator=(const DfFhTaskInfo& other)
{
    // The settings are assigned into the existing Config instead of replacing it, so pointers
    // given out by getProperties stay valid.
    if (this != &other) {
        *m_pConfig = *other.m_pConfig;
        m_nSequence = other.m_nSequence;
    }
    return *this;
}

DfFhTaskInfo::~DfFhTaskInfo() = default;

void DfFhTaskInfo::init(const char* path)
{
    m_pConfig->Attach(path);
    m_nSequence = m_pConfig->GetInt("task.sequence", 0);
}

std::string DfFhTaskInfo::getTaskID() const { return m_pConfig->GetString("task.id", ""); }
std::string DfFhTaskInfo::getName() const { return m_pConfig->GetString("task.name", ""); }
std::string DfFhTaskInfo::getDescription() const { return m_pConfig->GetString("task.description", ""); }

std::string DfFhTaskInfo::getTaskType() const
{
    std::string type = m_pConfig->GetString("task.type", kDefaultTaskType);
    // The default above covers an absent key; this covers a key that is present with an empty
    // value.
    return type.empty() ? kDefaultTaskType : type;
}

int DfFhTaskInfo::getMajorVersion() const { return m_pConfig->GetInt("task.version.major", 1); }
int DfFhTaskInfo::getMinorVersion() const { return m_pConfig->GetInt("task.version.minor", 0); }
int DfFhTaskInfo::getTaskClass() const { return m_pConfig->GetInt("task.classlevel", 0); }
int DfFhTaskInfo::getYear() const { return m_pConfig->GetInt("task.year", CurrentYear()); }

std::uint32_t DfFhTaskInfo::getFlag() const
{
    return static_cast<std::uint32_t>(m_pConfig->GetInt("task.flag", 0));
}

void DfFhTaskInfo::setTaskID(const std::string& id) { m_pConfig->SetString("task.id", id.c_str()); }
void DfFhTaskInfo::setName(const std::string& name) { m_pConfig->SetString("task.name", name.c_str()); }

void DfFhTaskInfo::setDescription(const std::string& description)
{
    m_pConfig->SetString("task.description", description.c_str());
}

void DfFhTaskInfo::setTaskType(const char* type) { m_pConfig->SetString("task.type", type); }
void DfFhTaskInfo::setMajorVersion(int version) { m_pConfig->SetInt("task.version.major", version); }
void DfFhTaskInfo::setMinorVersion(int version) { m_pConfig->SetInt("task.version.minor", version); }
void DfFhTaskInfo::setTaskClass(int level) { m_pConfig->SetInt("task.classlevel", level); }
void DfFhTaskInfo::setYear(int year) { m_pConfig->SetInt("task.year", year); }

void DfFhTaskInfo::setFlag(std::uint32_t flag)
{
    // getFlag reverses this cast, so the top bit survives: 0x80000000 is stored as -2147483648 and
    // read back as 0x80000000.
    m_pConfig->SetInt("task.flag", static_cast<std::int32_t>(flag));
}

// With "task.sequence" at 5 the first call gives 5 and the next 6. Numbers taken but not followed
// by save() are handed out again after the next init.
int DfFhTaskInfo::NextSeqVal()
{
    return m_nSequence++;
}

bool DfFhTaskInfo::save()
{
    // Overwrites whatever was set under this key through getProperties.
    m_pConfig->SetInt("task.sequence", m_nSequence);
    return m_pConfig->Save();
}

bool DfFhTaskInfo::save(std::ostream& out) const
{
    m_pConfig->Save(out);
    return static_cast<bool>(out);
}

const std::string& DfFhTaskInfo::getFullPath() const
{
    return m_pConfig->GetFileName();
}

std::string DfFhTaskInfo::getPath() const
{
    const std::string& path = getFullPath();
    std::size_t pos = path.rfind('/');
    // "/data/t/a.kvt" gives "/data/t"; a file directly under the root, "/a.kvt", gives an empty
    // string.
    return pos == std::string::npos ? path : path.substr(0, pos);
}

std::unique_ptr<CTaskTimeManager> DfFhTaskInfo::getTaskTimeManager() const
{
    OpNewTaskTimeManager* factory =
        CTaskTimeManagerRegister::getInstance()->getTaskTimeManager(getTaskType().c_str());
    // The factory receives this object's own settings, not a copy; the caller owns the manager it
    // returns.
    return factory ? factory->create(m_pConfig.get()) : nullptr;
}

// Ownership stays with this object, so the pointer must not be deleted or outlive it.
Properties* DfFhTaskInfo::getProperties() { return m_pConfig.get(); }
const Properties* DfFhTaskInfo::getProperties() const { return m_pConfig.get(); }

// Tests the location alone, not whether the folder exists, and shows the message itself, so
// callers need not report the refusal again.
bool DfFhTaskInfo::IsValidFhTaskDir(const std::string& dir)
{
    if (Path::IsRootFolder(dir)) {
        MessageBox("任务不能在根目录下!", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
