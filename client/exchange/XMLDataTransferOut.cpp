// The ".fap" package: the unit-data XML, written into a temporary file of
// its own (mode 0600) that is held while in use and goes on every path,
// then zipped on this thread.

#include "client/exchange/DataTransferOut.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <streambuf>

#include "client/document/FhBaseDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/exchange/ZipUtil.h"
#include "common/config/Config.h"
#include "common/fileutil/TempFileName.h"
#include "platform/fs/DescriptorStreamBuf.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipException.h"
#include "platform/zip/ZipMemFile.h"
#include "report/database/FhDBFDatabase.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/ProgressCallbackSimpleImpl.h"

#include <QLabel>

namespace {

struct FapTempFile {
    std::string path;
    int fd = -1;  // holds the file's lock
    ~FapTempFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
        if (fd >= 0)
            ::close(fd);
    }
};

// The XML's bytes into the temporary file, keeping the system's reason of the
// first failure, with the file's close among them.
class FapFileBuffer {
public:
    explicit FapFileBuffer(const std::string& path)
        : m_fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)), m_error(m_fd < 0 ? errno : 0), m_buffer(m_fd)
    {
    }
    ~FapFileBuffer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FapFileBuffer(const FapFileBuffer&) = delete;
    FapFileBuffer& operator=(const FapFileBuffer&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::streambuf* Buffer() { return &m_buffer; }
    // Writes what is buffered and closes the file; false on failure.
    bool Finish()
    {
        const bool flushed = m_buffer.pubsync() == 0;
        if (m_error == 0)
            m_error = m_buffer.Error();
        const int fd = m_fd;
        m_fd = -1;
        if (fd >= 0 && ::close(fd) != 0 && m_error == 0)
            m_error = errno;
        return flushed && m_error == 0;
    }
    // The reason of the first failure; 0 when there was none.
    int Error() const { return m_error != 0 ? m_error : m_buffer.Error(); }

private:
    int m_fd;
    int m_error;
    DescriptorStreamBuf m_buffer;
};

} // namespace

bool CXMLDataTransferOut::Transfer(const char* packagePath)
{
    CWaitCursor wait;
    if (!m_pDoc || !m_pDoc->GetCurrentDatabase() || !m_pDoc->GetCurTaskTime() || !packagePath)
        return Fail("没有当前数据库");
    FapTempFile temp;
    temp.path = CreateTempFileName("xml");
    if (temp.path.empty())
        return false;
    temp.fd = ::open(temp.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (temp.fd < 0 || !TempLeftovers::Hold(temp.fd, temp.path))
        return Fail(temp.path);
    {
        FapFileBuffer file(temp.path);
        if (!file.IsOpen()) {
            MessageBox("生成临时文件失败。", {}, MB_OK | MB_ICONERROR);
            return false;
        }
        std::ostream out(file.Buffer());
        Report::ProgressCallbackSimpleImpl progress(m_pStatusText, m_pProgressBar);
        UnitDataXMLWriter writer;
        const int written =
            writer.OutputXML(m_pDoc->GetTaskInfo().getTaskID().c_str(), SelectedTables(), m_pDoc->GetCurTaskTime(),
                             m_pDoc->GetCurrentDatabase(), m_pDoc->GetUnitManager(), m_units, out, &progress);
        const bool finished = file.Finish();
        if (written != 1 || !finished) {
            // The file that could not be written, and why when the system said.
            if (file.Error() != 0)
                return Fail(Format("%s: %s", temp.path.c_str(), std::strerror(file.Error())));
            return Fail(temp.path);
        }
    }
    if (auto* label = qobject_cast<QLabel*>(m_pStatusText))
        label->setText(QStringLiteral("压缩文件..."));
    if (!WriteArchive(packagePath, temp.path))
        return false;
    // What killed writes left: XML files, the archives of attachments
    // ("xmlXXXXXX" too) and the work folders of those archives.
    TempLeftovers::RemoveStale(TempFolder(), "xmlXXXXXX");
    TempLeftovers::RemoveStale(TempFolder(), "xmlXXXXXX.zipXXXXXX");
    return true;
}

bool CXMLDataTransferOut::WriteArchive(const char* packagePath, const std::string& xmlFile)
{
    try {
        CZipArchive archive;
        archive.Open(packagePath, CZipArchive::zipCreate);
        CZipUtil::CSingleTheadProgress progress(m_pProgressBar);
        archive.SetCallback(&progress);
        archive.AddNewFile(xmlFile, Format("db_%s.xml", m_pDoc->GetCurTaskTime()->toString().c_str()));
        if (m_bNeedDesc) {
            Config* settings = m_pDoc->GetHost() ? m_pDoc->GetHost()->GetGlobalConfig() : nullptr;
            const std::string user = settings ? settings->GetString("login.name", "") : "";
            // The member holds the program's narrow text: GBK bytes.
            const std::string lines = Text::Utf8ToGbk(
                "taskID=" + m_pDoc->GetTaskInfo().getTaskID() + "\nuserName=" + user + "\n");
            CZipMemFile description(1024);
            description.Write(lines.data(), lines.size());
            description.Close();
            archive.AddNewFile(description, "metainf.properties");
        }
        archive.Close();
        archive.SetCallback(nullptr);
    } catch (const CZipException& e) {
        MessageBox(Format("压缩文件失败： %s", Text::GbkTruncate(e.GetErrorDescription(), 1024).c_str()), {},
                   MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
