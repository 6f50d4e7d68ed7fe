/*
 * Shows where the data will go and sends it when the user presses on. The sheet's m_nMode picks
 * the way: 0 writes a file, 1 uploads gzipped XML to the web service, and other values send a mail
 * with a ".fap" attached. File and mail share WritePackage, which chooses the writer class by the
 * file's extension; the upload streams its XML through GzStreamBuf instead. validatePage returns
 * false on every path, because the page ends by switching the sheet to its finish-only state
 * rather than by moving on. m_bSent limits it to one attempt until initializePage runs again.
 */
#include "client/exchange/DownLoadPageGenerate.h"

#include <stdlib.h>
#include <zlib.h>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <streambuf>

#include "client/document/FhBaseDoc.h"
#include "client/exchange/DataTransferOut.h"
#include "client/exchange/DownLoadSheet.h"
#include "client/exchange/QuarneWebService.h"
#include "client/exchange/SMTPHelper.h"
#include "common/config/Config.h"
#include "common/fileutil/TempFileName.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/types/Time.h"
#include "platform/ui/MessageSink.h"
#include "report/exchange/UnitDataXMLWriter.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/ui/ProgressCallbackSimpleImpl.h"
#include "table/Table.h"

namespace {

// An output stream buffer over a gzip file.
class GzStreamBuf : public std::streambuf {
public:
    // The buffer does not own the file: whoever opened it closes it, after the last write through
    // the buffer.
    explicit GzStreamBuf(gzFile file) : m_file(file) {}

protected:
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character to write, and a value other than eof must come back
        // to report success.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return gzwrite(m_file, &byte, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // gzwrite returns 0 for an error, so an empty write is answered before it. For other sizes
        // its count is passed on, and a short one makes the stream report failure.
        if (n <= 0)
            return 0;
        return gzwrite(m_file, s, static_cast<unsigned>(n));
    }

private:
    gzFile m_file;
};

struct RemoveOnExit {
    std::string path;
    bool folder = false;
    ~RemoveOnExit()
    {
        // Removal is best effort: the error code overloads keep a failure from throwing out of the
        // destructor.
        std::error_code ec;
        if (path.empty())
            return;
        if (folder)
            std::filesystem::remove_all(path, ec);
        else
            std::filesystem::remove(path, ec);
    }
};

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

CDownLoadPageGenerate::CDownLoadPageGenerate(QWidget* parent)
    : QWizardPage(parent), m_now([] { return CTime::GetCurrentTime().GetTime(); })
{
    setObjectName(QStringLiteral("上报数据 - 5步骤之5 - 上报"));
    setTitle(QStringLiteral("上报数据 - 5步骤之5 - 上报"));
    auto* layout = new QVBoxLayout(this);
    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName("1142");
    m_pInfo->setWordWrap(true);
    m_pProgressText = new QLabel(QStringLiteral("点击下一步开始上报文件。"), this);
    m_pProgressText->setObjectName("1270");
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("1301");
    m_pProgress->setValue(0);
    layout->addWidget(m_pInfo);
    layout->addStretch(1);
    layout->addWidget(m_pProgressText);
    layout->addWidget(m_pProgress);
}

CDownLoadSheet* CDownLoadPageGenerate::Sheet() const
{
    // Null when the page is not in a CDownLoadSheet. initializePage and validatePage test for
    // that; the send methods rely on validatePage having done so.
    return dynamic_cast<CDownLoadSheet*>(wizard());
}

int CDownLoadPageGenerate::WritePackage(CFhBaseDoc* document, const std::list<std::string>& units,
                                        const char* packagePath, int needDesc,
                                        const std::vector<std::string>& tableIDs)
{
    if (!document || !packagePath)
        return 0;
    const std::string path = packagePath;
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // The dot counts only after the last slash: "/a/b.FDT" takes the DBF writer, while "/a.fdt/b"
    // has no extension and takes the XML writer.
    const bool fdt = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                     && Text::EqualsNoCase(path.substr(dot), ".fdt");
    std::unique_ptr<CDataTransferOut> writer;
    if (fdt)
        writer = std::make_unique<CDBFDataTransferOut>();
    else
        writer = std::make_unique<CXMLDataTransferOut>();

    // For the DBF writer each table's model is taken off before the transfer and put back
    // afterwards, whatever Transfer returned. A return added in between would leave the document's
    // tables without their models.
    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> models;
    if (fdt) {
        for (CTable* table : document->GetTables()) {
            models.emplace_back(table, table->GetTableModel());
            table->SetTableModel(nullptr);
        }
    }
    writer->m_pDoc = document;
    writer->m_pProgressBar = m_pProgress;
    writer->m_pStatusText = m_pProgressText;
    writer->m_units = units;
    writer->m_bNeedDesc = needDesc;
    writer->m_tableIDs = tableIDs;
    writer->m_bAllLevels = m_bAllLevels;
    const bool written = writer->Transfer(packagePath);
    writer.reset();
    for (auto& [table, model] : models)
        table->SetTableModel(model);
    return written ? 1 : 0;
}

void CDownLoadPageGenerate::initializePage()
{
    // The sheet's caption names the step, as on the first two pages.
    if (wizard())
        wizard()->setWindowTitle(title());
    m_bSent = false;
    CDownLoadSheet* sheet = Sheet();
    if (!sheet)
        return;
    std::string info;
    if (sheet->m_nMode == 0) {
        info = Format("输出文件：%s\n单位户数：%d。", sheet->m_strPath.c_str(), static_cast<int>(sheet->m_units.size()));
    } else if (sheet->m_nMode == 1) {
        info = "网络直报。\n\n" + DescribeNetworkSettings(sheet->GlobalConfig());
    } else {
        CSMTPHelper mail(&sheet->GlobalConfig());
        info = "邮件上报。\n\n" + mail.DescribeConfiguration();
    }
    m_pInfo->setText(QString::fromStdString(info));
}

bool CDownLoadPageGenerate::validatePage()
{
    CDownLoadSheet* sheet = Sheet();
    if (m_bSent || !sheet)
        return false;
    // Only the upload has a time window. A refusal leaves m_bSent false, so the user can press
    // again later without re-entering the page.
    if (sheet->m_nMode == 1 && !CheckSubmissionWindow())
        return false;
    // WritePackage hands this to the writer, so it must be set before any of the send methods
    // runs.
    m_bAllLevels = sheet->m_bAllLevels;
    bool sent = false;
    if (sheet->m_nMode == 0)
        sent = SendFile();
    else if (sheet->m_nMode == 1)
        sent = SendWeb();
    else
        sent = SendMail();
    // Set after a failure too: a failed attempt is not repeated by another press.
    m_bSent = true;
    m_pProgressText->setText(sent ? QStringLiteral("上报文件完成。") : QStringLiteral("上报文件失败。"));
    if (sent)
        m_pProgress->setValue(m_pProgress->maximum());
    sheet->SetFinishOnly();
    return false;
}

bool CDownLoadPageGenerate::SendFile()
{
    CDownLoadSheet* sheet = Sheet();
    return WritePackage(sheet->m_pDoc, sheet->m_units, sheet->m_strPath.c_str(), 0, sheet->GetSelectedTableIDs()) != 0;
}

bool CDownLoadPageGenerate::CheckSubmissionWindow()
{
    CTaskTime* time = Sheet()->m_pDoc ? Sheet()->m_pDoc->GetCurTaskTime() : nullptr;
    if (!time)
        return true;
    const std::int64_t start = time->getSubmitTime().GetTime();
    const std::int64_t end = time->getSubmitEndTime().GetTime();
    // An end equal to or before the start means that no window applies.
    if (end <= start)
        return true;
    // m_now counts as CTime::GetTime does, so it compares directly with both bounds, which are
    // themselves inside the window: with start 100 and end 200, 100 and 200 pass while 99 and 201
    // are refused.
    const std::int64_t now = m_now();
    if (now < start) {
        (void)MessageBox("上报开始时间未到，请推迟上报!", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (now > end) {
        (void)MessageBox("上报截止时间已过，请与管理员联系!", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CDownLoadPageGenerate::SendWeb()
{
    CDownLoadSheet* sheet = Sheet();
    CFhBaseDoc* document = sheet->m_pDoc;
    if (!document)
        return false;
    const std::string& current = sheet->m_strCurUnit;
    // The tenth character decides: "0000000019" brings up the question, "0000000010" does not. The
    // size test comes first, so a shorter code is not read past its end.
    if (current.size() >= 10 && current[9] == '9' &&
        MessageBox("集团企业要先进行节点汇总，确认集团企业已经进行了节点汇总吗?", "确认", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return false;
    const std::string path = CreateTempFileName("xml");
    if (path.empty())
        return false;
    // From here on each return deletes the temporary file. The upload at the end uses it by path,
    // so the guard must live until UploadData has returned.
    RemoveOnExit remove{path};
    gzFile file = gzopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<CTable*> tables;
    const std::vector<std::string> ids = sheet->GetSelectedTableIDs();
    for (CTable* table : document->GetTables())
        for (const std::string& id : ids)
            if (table->GetTableID() == id)
                tables.push_back(table);
    int written = 0;
    {
        // The inner block ends the stream and its buffer before gzclose, so nothing can write to a
        // closed file.
        GzStreamBuf buffer(file);
        std::ostream out(&buffer);
        Report::ProgressCallbackSimpleImpl progress(m_pProgressText, m_pProgress);
        UnitDataXMLWriter writer;
        written = writer.OutputXML(document->GetTaskInfo().getTaskID().c_str(), tables, document->GetCurTaskTime(),
                                   document->GetCurrentDatabase(), document->GetUnitManager(), sheet->m_units, out,
                                   &progress);
        // The state of the stream is tested as well as the writer's result, so a failed gzwrite
        // counts even when OutputXML reports success.
        written = written && out.flush() ? 1 : 0;
    }
    // gzclose stands first so that it also runs after a failed write. It writes out the remaining
    // compressed data, so the file is complete only after it returns Z_OK, and the upload must
    // wait for that.
    if (gzclose(file) != Z_OK || !written)
        return false;
    QuarneWebService service(sheet->GlobalConfig());
    return service.UploadData(path.c_str()) != 0;
}

bool CDownLoadPageGenerate::SendMail()
{
    CDownLoadSheet* sheet = Sheet();
    CFhBaseDoc* document = sheet->m_pDoc;
    // A missing document gives a null time, so the one test below covers both.
    CTaskTime* time = document ? document->GetCurTaskTime() : nullptr;
    if (!time)
        return false;
    // A folder of this run only, so the attachment keeps its plain name.
    std::string pattern = TempFolder() + "/fapXXXXXX";
    // mkdtemp replaces the X's in place, so from here on pattern is the real folder name.
    if (!mkdtemp(pattern.data())) {
        (void)MessageBox("生成临时文件失败。", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // Declared only after the folder exists, and told to remove it with its contents. The mail
    // goes out before this function returns, so the attachment is still there while it is sent.
    RemoveOnExit remove{pattern, true};
    const std::string path = pattern + "/" + time->toString() + ".fap";
    // The ".fap" ending makes WritePackage take the XML writer. needDesc is 1 here, whereas
    // SendFile passes 0.
    if (WritePackage(document, sheet->m_units, path.c_str(), 1, sheet->GetSelectedTableIDs()) == 0)
        return false;
    Config& settings = sheet->GlobalConfig();
    const std::string subject =
        Format("%s上报数据[%s]", time->getDesription().c_str(), document->GetTaskInfo().getName().c_str());
    CSMTPHelper mail(&settings);
    Report::ProgressCallbackSimpleImpl progress(m_pProgressText, m_pProgress);
    return mail.SendMail(settings.GetString("server.mail", ""), "", subject, "", path, &progress, 0) != 0;
}
