/*
 * Moves a database command's data file into and out of a zip package. Start lets the command write
 * data.zip into "__report" of a temporary folder, may put a report XML beside it and zips that
 * into m_strFile. Receive goes the other way: it checks and extracts a package into such a folder,
 * then points m_strFile at the data.zip it finds and calls the base class's Start. Both use the
 * command in m_pCommand, and both keep the work folder object until they return, because its
 * destructor deletes the content.
 */
#include "asset/commonlib/maintenance/DlgRunUpload.h"

#include <string.h>
#include <strings.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "asset/commonlib/database/UnitManagerForTrans.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/DumpFiles.h"
#include "asset/commonlib/maintenance/ZipUtil.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipException.h"

namespace fs = std::filesystem;

namespace Tessilon {

namespace {

// A name from the database that may become part of a file name.
bool UploadSafeName(const std::string& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails while "a.b" passes. Bytes from 0x80 up
    // are let through, which keeps Chinese names in UTF-8 usable.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The rules of the archive's own extraction, applied to every entry before
// the first is written, so a package with one bad entry writes nothing.
bool UploadSafeEntry(const CZipFileHeader& header)
{
    const std::string& name = header.GetFileName();
    // A leading separator, a drive prefix such as "C:" or a symbolic link could lead the
    // extraction out of the work folder.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || header.IsSymLink() ||
        (name.size() > 1 && name[1] == ':'))
        return false;
    std::string part;
    // The added "/" closes the last part too: "a/.." is read as "a/../", so its ".." is compared
    // like the others. Only a whole part counts, so "a/..b" passes.
    for (char c : name + "/") {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (c == '/' || c == '\\') {
            if (part == "..")
                return false;
            part.clear();
        } else {
            part += c;
        }
    }
    return true;
}

}  // namespace

CDlgRunUpload::CDlgRunUpload(QWidget* parent) : CDlgRun(parent, 2007)
{
    auto* row = new QHBoxLayout();
    m_pReport = new QCheckBox(QStringLiteral("国有资产统计报表"), this);
    m_pReport->setObjectName(QStringLiteral("2007"));
    m_pReport->setChecked(true);
    m_pYear = new QComboBox(this);
    m_pYear->setObjectName(QStringLiteral("2005"));
    m_pYear->setEditable(true);
    // Keeps a typed year from becoming a new item of the list.
    m_pYear->setInsertPolicy(QComboBox::NoInsert);
    for (const char* year : {"2004", "2005", "2006", "2007", "2008"})
        m_pYear->addItem(QString::fromLatin1(year));
    row->addWidget(m_pReport);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("年度"), this));
    row->addWidget(m_pYear);
    m_pRows->addLayout(row);
}

// Sets the year to the current one, replacing what m_strYear held before; the check box follows
// m_bReport.
void CDlgRunUpload::OnInitDialog()
{
    CDlgRun::OnInitDialog();
    m_pReport->setChecked(m_bReport);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900, so 107 gives "2007".
    m_strYear = Format("%04d", local.tm_year + 1900);
    const int found = m_pYear->findText(QString::fromStdString(m_strYear), Qt::MatchStartsWith);
    // In 2006 this selects index 2. A year outside the list gives -1, which deselects and empties
    // the edit field; the year's text must therefore be set after this call.
    m_pYear->setCurrentIndex(found);
    if (found < 0)
        m_pYear->setEditText(QString::fromStdString(m_strYear));
}

// Gives the bare name; Start puts m_strReportDir before it for the source and the work folder for
// the copy. Year 2006, code 0101 and name X give "report2006-0101-X.xml".
std::string CDlgRunUpload::ReportFileName() const
{
    int id = 0;
    bool noSuperior = false;
    std::string code, superior, name, nature;
    if (!CUnitManagerForTrans::GetInstance()->IsHaveTopUnit(id, code, noSuperior, superior, name, nature))
        return {};
    // All three parts are checked because one separator or ".." in them would make the name point
    // to another folder.
    if (!UploadSafeName(code) || !UploadSafeName(name) || !UploadSafeName(m_strYear))
        return {};
    return Format("report%s-%s-%s.xml", m_strYear.c_str(), code.c_str(), name.c_str());
}

bool CDlgRunUpload::Start(bool updateUi)
{
    UpdateData();
    m_bReport = m_pReport->isChecked();
    const int selected = m_pYear->currentIndex();
    // Typing into the box can leave its index on an item that no longer matches the text, so the
    // item counts only when both agree. Otherwise m_strYear keeps its value.
    if (selected >= 0 && m_pYear->currentText() == m_pYear->itemText(selected))
        m_strYear = m_pYear->itemText(selected).toStdString();
    if (!m_pCommand)
        return false;
    std::unique_ptr<PrivateWorkFolder> work = PrivateWorkFolder::Create(kReportFolderPrefix);
    std::error_code error;
    if (!work || !fs::create_directory(work->Path() + "/__report", error)) {
        AppendToEdit(m_pOutput, Format("产生临时文件错误，错误代码：%d\n", errno));
        return false;
    }
    // Ends with "/" because file names are appended to it directly.
    const std::string folder = work->Path() + "/__report/";
    const std::string dataFile = folder + "data.zip";
    m_pRedirect.reset(m_pCommand->NewCommand(dataFile.c_str()));
    if (updateUi)
        UpdateControls();
    // Returns without a closing text, as no run took place.
    if (!m_pRedirect)
        return false;
    const int result = m_pRedirect->Run();
    m_pRedirect.reset();
    bool packed = false;
    bool complete = result == 0;
    if (complete) {
        // An export's stream is closed before the packing below, which reads the finished data
        // file from disk. Other commands have no such stream and are passed over.
        if (auto* exporter = dynamic_cast<CommandExport*>(m_pCommand))
            exporter->CloseStream();
        // A missing report only brings a warning and the package is still made; a report that
        // exists but cannot be copied stops it.
        if (m_bReport && !m_strReportDir.empty()) {
            const std::string name = ReportFileName();
            const std::string source = m_strReportDir + name;
            if (!name.empty() && fs::is_regular_file(source, error)) {
                fs::copy_file(source, folder + name, fs::copy_options::overwrite_existing, error);
                // A package without the report it was to carry is not sent.
                if (error) {
                    AppendToEdit(m_pOutput, Format("文件不能复制：%s\n%s\n", source.c_str(), ::strerror(error.value())));
                    complete = false;
                }
            } else {
                MessageBox("没有找到该年度的国有资产统计报表", {}, MB_OK | MB_ICONWARNING);
            }
        }
    }
    if (complete) {
        CZipUtil zip;
        zip.m_strMessage = "正在压缩文件...";
        const std::vector<std::string> sources{"", folder};
        packed = zip.ZipFiles(m_strFile, &sources, nullptr, nullptr);
    }
    // The closing text follows the packing, not the command alone: a run that ended with 0 still
    // gets "失败。" when the copy or the zip failed.
    if (updateUi)
        AppendClosing(packed ? "完成。" : "失败。");
    return packed;
}

bool CDlgRunUpload::Receive(const char* package, std::string* error)
{
    std::unique_ptr<PrivateWorkFolder> work = PrivateWorkFolder::Create(kReportFolderPrefix);
    if (!work) {
        if (error)
            *error = Format("产生临时文件错误，错误代码：%d", errno);
        return false;
    }
    try {
        CZipArchive archive;
        archive.Open(package ? package : "", CZipArchive::zipOpenReadOnly);
        // Every name is checked before anything is written.
        const int count = archive.GetCount();
        // An unsafe name is thrown as the archive's own exception, so it ends in the same handler
        // as a damaged package.
        for (int i = 0; i < count; ++i) {
            CZipFileHeader header;
            archive.GetFileInfo(header, i);
            if (!UploadSafeEntry(header))
                throw CZipException(CZipException::badName,
                                    Format("文件名不安全：%s", header.GetFileName().c_str()), header.GetFileName());
        }
        for (int i = 0; i < count; ++i)
            archive.ExtractFile(i, work->Path(), true, nullptr, 65536);
        archive.Close();
    } catch (const CZipException& failure) {
        // Whatever was extracted before the failure goes with the work folder on return.
        if (error)
            *error = failure.what();
        return false;
    }
    std::error_code ignored;
    // The package's own folder is searched first, then the top level, so a data.zip without
    // "__report/" is found too. When the folder is missing, the iterator made with an error code
    // is already at its end and the loop moves on.
    for (const char* place : {"/__report", ""}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(work->Path() + place, ignored)) {
            // is_regular_file follows links, hence the separate test for a symbolic link. The name
            // matches in any case, such as "DATA.ZIP".
            if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored) ||
                ::strcasecmp(entry.path().filename().c_str(), "data.zip") != 0)
                continue;
            m_strFile = entry.path().string();
            // The base version is named explicitly: a plain Start would be this class's override,
            // which packs instead of reading.
            const bool ok = CDlgRun::Start(false);
            if (!ok && error)
                *error = m_pOutput->toPlainText().trimmed().toStdString();
            return ok;
        }
    }
    if (error)
        *error = "没有找到数据文件data.zip";
    return false;
}

}  // namespace Tessilon
