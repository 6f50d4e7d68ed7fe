// 上报数据 → 接收数据: the demo's units leave 演示数据 in a package written
// by the upload's own writer and arrive through the load page of
// "接收下级数据" in the empty database 汇总库, made current as 数据库管理
// makes it and received as the command runs the wizard (tables cleared,
// the database left, reopened afterwards). What arrives is compared with
// the sender: every table of every unit, float rows included, the
// attachments, the unit codes and the period.

#include <filesystem>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWizardPage>

#include <gtest/gtest.h>

#include "client/document/TaskDataReloader.h"
#include "client/document/settings/tests/AppHome.h"
#include "client/exchange/DlgWsRequest.h"
#include "client/exchange/DownLoadSheet.h"
#include "client/exchange/TaskExchangeServices.h"
#include "client/exchange/SMTPHelper.h"
#include "client/exchange/tests/SmtpSink.h"
#include "common/config/Config.h"
#include "platform/text/Base64.h"
#include "platform/testsupport/TestSupport.h"
#include "client/document/tests/TaskDocumentSupport.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "client/frame/tests/TripCompare.h"
#include "client/frame/tests/TripData.h"
#include "client/units/dbmaint/DlgDBUploadPage2.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "client/units/dbmaint/tests/DbMaintTestSupport.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"
#include "wsclient/testpeer/ServicePeer.h"

namespace fs = std::filesystem;

namespace {

struct UploadTrip {
    DocTest::DemoFolder demo;
    DocTest::RecordingHost host;
    CQuorbinDoc doc;
    fs::path out;
    std::set<std::string> units;
    std::string period;

    UploadTrip()
    {
        std::string error;
        EXPECT_TRUE(RoundTrip::WidenTripData(demo.dir / "演示数据", RoundTrip::LatestPeriod(demo.dir / "演示数据"), error))
            << error;
        doc.SetHost(&host);
        RecordingMessageSink quiet;
        EXPECT_TRUE(doc.OnOpenTask(demo.Task()));
        EXPECT_EQ(1, doc.EnterDataMode(doc.GetMode()));
        out = demo.dir / "out";
        fs::create_directories(out);
        std::vector<std::string> keys;
        doc.GetUnitManager()->GetAllUnits(keys);
        units.insert(keys.begin(), keys.end());
        period = doc.GetCurTaskTime()->toString();
    }
    ~UploadTrip()
    {
        if (open)
            doc.OnCloseDocument();
    }
    bool open = true;

    std::vector<std::string> TableIds()
    {
        std::vector<std::string> ids;
        for (CTable* table : doc.GetTables())
            ids.push_back(table->GetTableID());
        return ids;
    }

    // 上报数据 of every unit with every table, while 110000's staff list is
    // the unit on screen.
    std::string Upload(const char* name, int mailMode)
    {
        doc.SetCurrentUnitKey("110000");
        EXPECT_EQ(doc.LoadUnitData(), 1);
        const std::string path = (out / name).string();
        CDownLoadPageGenerate page;
        EXPECT_EQ(1, page.WritePackage(&doc, {units.begin(), units.end()}, path.c_str(), mailMode, TableIds()))
            << name;
        return path;
    }

    // The 上报数据 wizard over every unit and table, 110000 on screen, its
    // pages made, in the given mode.
    void PrepareSheet(CDownLoadSheet& sheet, Config& settings, int mode)
    {
        doc.SetCurrentUnitKey("110000");
        ASSERT_EQ(doc.LoadUnitData(), 1);
        sheet.m_pDoc = &doc;
        sheet.m_pGlobalConfig = &settings;
        sheet.m_units = {units.begin(), units.end()};
        sheet.SetSelectionPages(new QWizardPage, new QWizardPage, [ids = TableIds()] { return ids; });
        sheet.AddPages();
        sheet.m_nMode = mode;
    }

    // 数据库管理 → 汇总库, then 接收数据 of the files with every table; the
    // load page's closing text.
    std::string Receive(const std::vector<std::string>& files)
    {
        doc.SelectDatabase(2);
        EXPECT_EQ(doc.GetCurrentDatabase()->GetDBName(), "汇总库");
        std::string text;
        {
            CTaskDataReloader reloader(&doc);
            doc.LeaveCurrentDatabase();
            CSheetDataBaseCombine sheet("接收下级数据");
            sheet.m_pDocument = &doc;
            sheet.m_pPageSelTable->SetTables(doc.GetTables());
            sheet.m_pPageSelTable->initializePage();
            (void)sheet.m_pPageSelTable->validatePage();
            sheet.m_vecPackageFiles = files;
            sheet.m_pUploadPage2->OnWizardNext();
            text = DbMaintTest::Find<QLabel>(&sheet, "1163")->text().toStdString();
        }
        EXPECT_TRUE(doc.ReopenAfterRewrite());
        return text;
    }

    // 数据库管理 → 演示数据, the sender's database.
    void SelectSender()
    {
        doc.SelectDatabase(1);
        EXPECT_EQ(doc.GetCurrentDatabase()->GetDBName(), "演示数据");
    }

    // The cell of the unit's table as the data-entry table shows it from
    // the current database.
    std::string Cell(const char* unit, const char* table, int row, int col)
    {
        doc.SetCurrentUnitKey(unit);
        doc.ClearAllTables();
        EXPECT_EQ(doc.LoadUnitData(), 1);
        CTable* shown = doc.FindTable(table);
        return shown ? shown->GetCellValue(row, col) : "<no table>";
    }

    // A figure entered for the unit and saved.
    void Enter(const char* unit, const char* table, int row, int col, const char* value)
    {
        doc.SetCurrentUnitKey(unit);
        doc.ClearAllTables();
        ASSERT_EQ(doc.LoadUnitData(), 1);
        CTable* shown = doc.FindTable(table);
        ASSERT_NE(shown, nullptr) << table;
        (void)shown->SetCellValue(row, col, value);
        shown->SetTableDataModified(true);
        ASSERT_EQ(doc.SaveUnitData(), 1) << unit << " " << table;
    }

    // What the sender does after the first upload: new figures of 110000
    // and 120000, and the new unit 140000 with one figure.
    void ChangeSender()
    {
        SelectSender();
        Enter("110000", "T01", 1, 2, "111.11");
        Enter("120000", "T02", 1, 1, "-333.33");
        RecordingMessageSink quiet;
        doc.OnAddUnit();
        const char* cover[] = {"14000", "0", "第四分公司", "10000"};
        for (int r = 0; r < 4; ++r)
            (void)doc.GetTables().front()->SetCellValue(r, 1, cover[r]);
        doc.GetTables().front()->SetTableDataModified(true);
        doc.OnSaveUnitData();
        EXPECT_TRUE(quiet.Texts().empty()) << RoundTrip::Lines(quiet.Texts());
        EXPECT_EQ(doc.GetCurrentUnitKey(), "140000");
        Enter("140000", "T01", 1, 2, "12.34");
        units.insert("140000");
    }

    // Upload and receipt, the sender's changes, then the second upload
    // received with the button of 重码单位列表 that sets every duplicate's
    // method, and 继续.
    void ReceiveTwice(const char* everyUnit)
    {
        EXPECT_EQ(Receive({Upload("first.fdt", 0)}), "装入数据库完成");
        ASSERT_NO_FATAL_FAILURE(ChangeSender());
        const std::string second = Upload("second.fdt", 0);
        bool asked = false;
        DbMaintTest::WhenModal([&asked, everyUnit](QWidget* window) {
            asked = window->objectName() == "543";
            DbMaintTest::Click(window, everyUnit);
            DbMaintTest::Click(window, "1");
        });
        EXPECT_EQ(Receive({second}), "装入数据库完成");
        EXPECT_TRUE(asked) << "重码单位列表";
    }

    // "name salary" of the unit's staff rows as the data-entry table shows
    // them from the current database.
    std::vector<std::string> StaffOf(const char* unit)
    {
        doc.SetCurrentUnitKey(unit);
        doc.ClearAllTables();
        EXPECT_EQ(doc.LoadUnitData(), 1);
        CTable* staff = doc.FindTable("T03");
        std::vector<std::string> lines;
        for (int r = 0; staff && r < staff->GetRowCount(); ++r)
            if (staff->IsFloatRow(r))
                lines.push_back(staff->GetCellValue(r, 0) + " " + staff->GetCellValue(r, 2));
        return lines;
    }

    std::vector<std::string> Differences(const RoundTrip::TripRules& rules)
    {
        const std::string cover = doc.GetTables().front()->GetTableID();
        doc.OnCloseDocument();  // a database's tables are held while it is open
        open = false;
        std::vector<std::string> found = RoundTrip::CompareDatabases(demo.dir / "演示数据", demo.dir / "汇总库", cover,
                                                                     {period}, units, rules);
        // The package carries the current period only.
        std::error_code ec;
        for (fs::directory_iterator it(demo.dir / "汇总库", ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory() && it->path().filename() != period)
                found.push_back("period " + it->path().filename().string() + ": not sent");
        return found;
    }
};

// Closes the web service's request dialog as soon as it lets itself be
// closed.
struct RequestDialogCloser {
    QTimer poll;
    RequestDialogCloser()
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [] {
            auto* dialog = dynamic_cast<CDlgWsRequest*>(QApplication::activeModalWidget());
            auto* close = dialog ? dialog->findChild<QPushButton*>("2") : nullptr;
            if (close && close->isEnabled())
                QTest::mouseClick(close, Qt::LeftButton);
        });
        poll.start();
    }
};

// The text between <tag ...> and </tag> in the body; empty without one.
std::string ElementText(const std::string& body, const std::string& tag)
{
    const std::size_t start = body.find("<" + tag), open = body.find('>', start), close = body.find("</" + tag + ">");
    if (start == std::string::npos || open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return body.substr(open + 1, close - open - 1);
}

// The attachment of a mail as the sink received it: the Base64 body of the
// part that names the file; empty when there is none.
std::string MailAttachment(const std::string& data, const std::string& name)
{
    std::size_t at = data.find(name);
    if (at == std::string::npos)
        at = data.find(Base64::Encode(name));
    if (at == std::string::npos)
        return {};
    const std::size_t body = data.find("\r\n\r\n", at);
    const std::size_t end = data.find("\r\n--", body);
    if (body == std::string::npos || end == std::string::npos)
        return {};
    std::string encoded;
    for (const char c : data.substr(body + 4, end - body - 4))
        if (c != '\r' && c != '\n')
            encoded += c;
    std::string bytes;
    return Base64::Decode(encoded, bytes) ? bytes : std::string();
}

}  // namespace

TEST(UploadReceiveTrip, PackagesOfAllUnitsArriveWhole)
{
    for (const char* name : {"all.fdt", "all.fap"}) {
        SCOPED_TRACE(name);
        UploadTrip trip;
        ASSERT_EQ(trip.units, (std::set<std::string>{"100009", "110000", "120000", "130000"}));
        const std::string package = trip.Upload(name, 0);
        RecordingMessageSink sink;
        EXPECT_EQ(trip.Receive({package}), "装入数据库完成");
        EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());
        EXPECT_EQ(trip.StaffOf("110000"), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));
        // The ".fap" carries unit-data XML, the ".fdt" the tables themselves.
        RoundTrip::TripRules rules;
        rules.floatRowsRenumbered = rules.blankRecordsForMissingTables = std::string(name).ends_with(".fap");
        const std::vector<std::string> differences = trip.Differences(rules);
        EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
        EXPECT_TRUE(fs::exists(trip.demo.dir / "汇总库" / trip.period / "附件/110000/说明.txt"));
    }
}

// After the first receipt the sender changes figures of two units and adds
// a unit, then uploads again: received with 全装入 for the duplicates, every
// unit is overridden under its own code and the new one taken in, so the
// database again equals the sender, float rows once.
TEST(UploadReceiveTrip, ASecondReceiptOverridesWithTheSameData)
{
    UploadTrip trip;
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(trip.ReceiveTwice("6"));  // 全装入
    EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());
    EXPECT_EQ(trip.Cell("110000", "T01", 1, 2), "111.11");
    EXPECT_EQ(trip.StaffOf("110000"), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));
    const std::vector<std::string> differences = trip.Differences({});
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}

// The same second package with 不装入 for every duplicate: the receiver keeps
// its own figures of the units it held, and takes in the new unit only.
TEST(UploadReceiveTrip, ASecondReceiptNotLoadedKeepsTheReceiversFigures)
{
    UploadTrip trip;
    RecordingMessageSink sink;
    ASSERT_NO_FATAL_FAILURE(trip.ReceiveTwice("5"));  // 全不装入
    EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());
    EXPECT_EQ(trip.Cell("110000", "T01", 1, 2), "100.00");
    EXPECT_EQ(trip.Cell("120000", "T02", 1, 1), "300.00");
    EXPECT_EQ(trip.Cell("140000", "T01", 1, 2), "12.34");
    // The units the sender left alone, and the new one, are the sender's.
    trip.units = {"100009", "130000", "140000"};
    const std::vector<std::string> differences = trip.Differences({});
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}

// The mail mode of 上报数据 to a mail peer on 127.0.0.1: the ".fap" taken
// from the mail arrives as the file does.
TEST(UploadReceiveTrip, AMailedPackageArrivesWhole)
{
    AppHome home;
    SmtpSink peer(true);
    {
        CSMTPHelper helper;
        Config& mail = helper.GetConfig();
        mail.SetString("mail.host", "127.0.0.1");
        mail.SetString("mail.port", std::to_string(peer.Port()).c_str());
        mail.SetString("mail.address", "unit@report.cn");
        mail.SetString("mail.cafile", peer.CaFile().c_str());
        ASSERT_TRUE(helper.GetConfig().Save());
    }
    UploadTrip trip;
    Config settings;
    settings.SetString("server.mail", "center@report.cn");
    CDownLoadSheet sheet;
    ASSERT_NO_FATAL_FAILURE(trip.PrepareSheet(sheet, settings, 2));
    RecordingMessageSink sink;
    sheet.m_pGenerate->initializePage();
    (void)sheet.m_pGenerate->validatePage();
    ASSERT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "上报文件完成。")
        << RoundTrip::Lines(sink.Texts());

    const std::string package = (trip.out / "mailed.fap").string();
    const std::string bytes = MailAttachment(peer.Data(), trip.period + ".fap");
    ASSERT_FALSE(bytes.empty()) << peer.Data().substr(0, 2000);
    ZkTest::WriteFile(package, bytes);
    EXPECT_EQ(trip.Receive({package}), "装入数据库完成");
    EXPECT_TRUE(sink.Texts().empty()) << RoundTrip::Lines(sink.Texts());
    EXPECT_EQ(trip.StaffOf("110000"), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));
    RoundTrip::TripRules rules;
    rules.floatRowsRenumbered = rules.blankRecordsForMissingTables = true;  // unit-data XML, as any ".fap"
    const std::vector<std::string> differences = trip.Differences(rules);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}

// The web mode of 上报数据 to the service's replaying peer on 127.0.0.1,
// which keeps the uploaded data and hands them back to 网上获取本月数据 in
// 汇总库: every unit arrives as it left.
TEST(UploadReceiveTrip, DataUploadedToTheServiceComeBackWhole)
{
    std::mutex kept;
    std::string uploaded;  // the Base64 data of the upload, as the peer keeps it
    NuvessaTest::ReplayPeer peer;
    peer.Reply([&](const NuvessaTest::CapturedRequest& request) {
        std::lock_guard<std::mutex> hold(kept);
        if (request.body.find("uploadData") != std::string::npos) {
            uploaded = ElementText(request.body, "data");
            return NuvessaTest::ResultReply("uploadData", 0, "");
        }
        return NuvessaTest::ResultReply("downloadData", 0, uploaded.c_str());
    });
    UploadTrip trip;
    Config& settings = trip.host.settings;
    settings.SetString("server.url", peer.Url("/rs").c_str());
    settings.SetString("server.cafile", peer.CaFile().string().c_str());
    settings.SetString("login.name", "u");
    CDownLoadSheet sheet;
    ASSERT_NO_FATAL_FAILURE(trip.PrepareSheet(sheet, settings, 1));
    RecordingMessageSink sink;
    auto* previous = CQuorbinDoc::s_pDataDownloader;
    TaskExchangeServices::Install();
    {
        RequestDialogCloser closer;
        sheet.m_pGenerate->initializePage();
        (void)sheet.m_pGenerate->validatePage();
        ASSERT_EQ(sheet.m_pGenerate->m_pProgressText->text().toStdString(), "上报文件完成。")
            << RoundTrip::Lines(sink.Texts());
        ASSERT_FALSE(uploaded.empty());

        trip.doc.SelectDatabase(2);
        ASSERT_EQ(trip.doc.GetCurrentDatabase()->GetDBName(), "汇总库");
        sink.Answer(IDYES);  // 确认传送数据？
        sink.Answer(IDYES);  // 本月已有数据将会被覆盖!是否继续
        trip.doc.OnDownloadMonthData();
    }
    CQuorbinDoc::s_pDataDownloader = previous;
    ASSERT_EQ(sink.Texts().size(), 2u) << RoundTrip::Lines(sink.Texts());
    EXPECT_EQ(trip.StaffOf("110000"), (std::vector<std::string>{"职工乙 4800.00", "职工甲 5000.00"}));
    RoundTrip::TripRules rules;
    rules.floatRowsRenumbered = rules.blankRecordsForMissingTables = true;  // unit-data XML
    const std::vector<std::string> differences = trip.Differences(rules);
    EXPECT_TRUE(differences.empty()) << RoundTrip::Lines(differences);
}
