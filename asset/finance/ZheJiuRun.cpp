/*
 * Takes one catalogue's month from the user's choices to the booked statements. Init wires a
 * private copy of the form to a model, a script engine and the compiled formulas. Run then passes
 * one Booking through Prepare, Calculate, Ask and Book and stops at the first step that returns
 * false. For an asset, the model takes the selected record, the formula runs on the table, and
 * what the model's Save leaves in the stream becomes the asset's line.
 */
#include "asset/finance/ZheJiuRun.h"

#include <sstream>

#include <mysql++/mysql++.h>

#include "asset/common/DlgChoose.h"
#include "asset/common/ScriptEngineHelper.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/ProgressDlg.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/ICloseAccountDate.h"
#include "asset/commonlib/database/SqlTransaction.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/commonlib/maintenance/ExecuteSqlFile.h"
#include "asset/commonlib/maintenance/StatementFile.h"
#include "asset/finance/DlgSetWork.h"
#include "asset/finance/FinanceSql.h"
#include "asset/finance/ScriptErrorCollector.h"
#include "asset/finance/TableModel_ZheJiu.h"
#include "asset/finance/ZheJiuStatementFile.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "script/ScriptEngine.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace {

// Indexed by catalogue. Slots 5 to 9 are null pointers and slot 2 is an empty text; the accessors
// below give "" for both.
const char* const kChooserTemplates[10] = {"折旧选择设备", "房屋折旧选择", "", "汽车折旧选择", "一般设备折旧选择"};
const char* const kConditionTables[10] = {"设备信息查询", "房屋信息查询", "", "车辆信息查询", "设备信息查询"};

// At most this many failed assets are named in the question.
constexpr std::size_t kFailedListed = 20;

// Changes the letters a to z only; other bytes, such as those of UTF-8 text, pass unchanged, and
// the locale plays no part.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

CZheJiuRun::CZheJiuRun(int catalogue)
    : m_nCatalogue(catalogue), m_pFactory(std::make_unique<TableScriptEngineFactory>())
{
    m_pHelper = std::make_unique<ScriptEngineHelper>(m_pFactory.get());
}

CZheJiuRun::~CZheJiuRun()
{
    // The order matters: the table lets go of the model before the model is deleted, and the
    // compiled formulas go while the factory, whose engine they were compiled on, still exists.
    if (m_pTable)
        m_pTable->SetTableModel(nullptr);
    m_pModel.reset();
    m_pHelper.reset();
    m_formulas.Clear();
}

std::string CZheJiuRun::ChooserTemplate(int catalogue)
{
    const char* name = catalogue >= 0 && catalogue < 10 ? kChooserTemplates[catalogue] : nullptr;
    return name ? name : "";
}

std::string CZheJiuRun::ConditionTable(int catalogue)
{
    const char* name = catalogue >= 0 && catalogue < 10 ? kConditionTables[catalogue] : nullptr;
    return name ? name : "";
}

std::string CZheJiuRun::ClampedDate() const
{
    if (!m_pMonth)
        return m_strDate;
    const std::string start = m_pMonth->GetStartDate();
    const std::string end = m_pMonth->GetEndDate();
    // The dates compare as text, which is calendar order as long as all three are written year
    // first at a fixed width. In a month from 2024-03-01 to 2024-03-31, 2024-04-02 becomes
    // 2024-03-31 and 2024-02-28 becomes 2024-03-01. An empty date sorts before the start and so
    // becomes the start date.
    if (m_strDate < start)
        return start;
    if (m_strDate > end)
        return end;
    return m_strDate;
}

bool CZheJiuRun::Init(IProperties* properties, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
                      IUnit* units, ICloseAccountDate* month)
{
    m_pConnection = connection;
    m_pProperties = properties;
    m_pDictions = dictions;
    m_pMonth = month;
    m_pUnits = units;
    m_strDate = properties ? properties->GetString("date", "") : std::string();
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    std::vector<CTable*> tables;
    if (!factory || !factory->GetTables(tables, &m_script, nullptr, "资产折旧") || tables.empty())
        return false;
    std::string statement;
    // Statement 1 is the per-asset statement the model is built with; it is read first, so that a
    // database error ends Init before the table is copied.
    if (!Authority::Guarded([&] { statement = Finance::ReadStatement(m_pConnection, m_nCatalogue, 1); }))
        return false;
    m_pModel = std::make_unique<TableModel_ZheJiu>(statement);
    m_pModel->SetConnection(m_pConnection);
    const CTable* cached = tables.front();
    m_pTable = std::make_unique<CTable>(new ZelkorTable::StyleManager(), cached->GetTableID().c_str(),
                                        cached->GetTableName().c_str());
    m_pTable->Copy(cached);
    // The copy gets its own model further down, once that model knows the table.
    m_pTable->SetTableModel(nullptr);
    m_pTable->SetDesignMode(false);
    m_pTable->CreateRefTable();
    m_pFactory->BindTable(m_pTable.get());
    // The formulas are compiled on the engine that Calculate later runs them on: both ask this
    // factory for it. They are wrapped with the copy's table id, which is the cached table's.
    m_formulas.Load(m_pTable.get(), m_pFactory->GetEngine(), m_nCatalogue, m_pConnection);
    m_pModel->SetTable(m_pTable.get());
    m_pTable->SetTableModel(m_pModel.get());
    m_pTable->SetScriptEngineFactory(m_pFactory.get());
    m_pTable->SetDictionFactory(m_pDictions);
    return true;
}

bool CZheJiuRun::InputWorkload()
{
    std::set<std::string> ids;
    if (!Authority::Guarded([&] {
            const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
                m_pConnection,
                "Select distinct m.id from equip_main m, equip_zj z where m.zjfs = '5' and m.id = z.sbid ");
            for (const mysqlpp::Row& row : rows)
                ids.insert(Tessilon::SqlFieldText(row[0]));
        }))
        return false;
    // No asset uses the workload method: there is nothing to enter, and the run goes on without
    // the dialog.
    if (ids.empty())
        return true;
    CDlgSetWork dialog;
    dialog.Init(ids, m_pProperties, m_pConnection, m_pDictions);
    return dialog.DoModal() == QDialog::Accepted;
}

bool CZheJiuRun::ChooseFirstEquip(std::set<std::string>& chosen)
{
    chosen.clear();
    const std::string form = ChooserTemplate(m_nCatalogue);
    TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
    std::vector<CTable*> tables;
    if (form.empty() || !factory || !factory->GetTables(tables, nullptr, nullptr, form.c_str()) || tables.empty()) {
        MessageBox("获取折旧设备参数失败!");
        return false;
    }
    // The form brings its own count query in this property; without one the count stays 0 and the
    // chooser is not shown.
    const std::string countSql = tables.front()->GetProperties()->GetString("zhejiu.count", "");
    long count = 0;
    // A count the server refuses stops the run with its error: read as
    // none, it would pass over the first-time assets without a word.
    if (!countSql.empty() && !Authority::Guarded([&] {
            const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(m_pConnection, countSql);
            if (rows.num_rows() > 0 && rows.num_fields() > 0)
                count = static_cast<long>(Finance::LeadingNumber(Tessilon::SqlFieldText(rows[0][0])));
        }))
        return false;
    // With no first-time assets chosen stays empty. That is no refusal: the step still succeeds,
    // and Prepare then leaves statement 0 out.
    if (count >= 1) {
        Properties settings;
        settings.SetString("id", "id");
        settings.SetString("caption", "请选择折旧资产");
        settings.SetString("note", "以上资产为第一次折旧， 请选择确定");
        settings.SetString("condition_table", ConditionTable(m_nCatalogue).c_str());
        settings.SetString("selall", "true");
        CDlgChoose chooser(m_pConnection, m_pDictions, m_pUnits, m_pMonth);
        // The form's statement is not the choice's: the run marks the
        // chosen assets itself, after the question below.
        chooser.SetSaveOnOK(false);
        if (!chooser.InitTable(form.c_str(), &settings)) {
            MessageBox("获取折旧设备参数失败!");
            return false;
        }
        // The chooser gets the caller's set itself, so the choice is in chosen when the dialog has
        // closed.
        chooser.m_pSelectedIDs = &chosen;
        if (chooser.DoModal() != QDialog::Accepted)
            return false;
    }
    // The joined text is not used here. The call only checks the ids, so that a bad one stops the
    // run before the question is asked.
    std::string ids;
    if (!Finance::JoinChosenIds(chosen, ids))
        return false;
    if (!chosen.empty() && MessageBox("您确定对选择的资产进行折旧操作", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return true;
}

bool CZheJiuRun::SetFirstEquip(const std::set<std::string>& chosen, Booking& booking)
{
    const std::string statement = Finance::ReadStatement(m_pConnection, m_nCatalogue, 0);
    // A catalogue without a statement 0 has no first-time marks to book, which is no error.
    if (statement.empty())
        return true;
    std::string ids;
    if (!Finance::JoinChosenIds(chosen, ids))
        return false;
    Properties values;
    values.SetString("id", ids.c_str());
    values.SetString("date", ClampedDate().c_str());
    // Only filled here, not executed: Calculate tries this very text and the statement file later
    // books it.
    booking.opening.push_back(Tessilon::FillStatement(m_pConnection, statement, &values));
    return true;
}

void CZheJiuRun::MonthValues(IProperties& values) const
{
    values.SetString("date", ClampedDate().c_str());
    // The temporary string lives until the end of the whole expression, so its c_str() holds for
    // the call. Kept in a separate pointer variable first, it would dangle.
    values.SetString("startdate", m_pMonth ? m_pMonth->GetStartDate().c_str() : "");
    values.SetString("enddate", m_pMonth ? m_pMonth->GetEndDate().c_str() : "");
}

std::vector<std::string> CZheJiuRun::Booking::Statements() const
{
    std::vector<std::string> statements = opening;
    // The lines were calculated from the state the opening statements produce, so booking has to
    // repeat that order.
    statements.insert(statements.end(), lines.begin(), lines.end());
    return statements;
}

std::string CZheJiuRun::Booking::FileText() const
{
    return Tessilon::StatementFileText(Statements());
}

void CZheJiuRun::Run()
{
    CWaitCursor wait;
    Booking booking;
    // The && chain keeps a later step from running after one that returned false. Without a
    // successful Init there is no table or model, and nothing starts.
    if (m_pTable && m_pModel && Prepare(booking) && Calculate(booking) && Ask(booking))
        Book(booking);
    m_pProgress.reset();
}

bool CZheJiuRun::Prepare(Booking& booking)
{
    booking = Booking();
    if (!InputWorkload() || !ChooseFirstEquip(booking.chosen))
        return false;
    // Two results are needed: the guard reports a database error, while a refused id comes back as
    // a plain false without an exception. The guard stands first in the && so that ids is set
    // before it is read.
    bool ids = true;
    return Authority::Guarded([&] {
               ids = booking.chosen.empty() || SetFirstEquip(booking.chosen, booking);
               if (!ids)
                   return;
               Properties values;
               MonthValues(values);
               // Statement 3 is added whether or not anything was chosen, and after the first-time
               // marks, so that it runs on data already marked.
               booking.opening.push_back(Tessilon::FillStatement(
                   m_pConnection, Finance::ReadStatement(m_pConnection, m_nCatalogue, 3), &values));
           }) &&
           ids;
}

bool CZheJiuRun::Calculate(Booking& booking)
{
    // The pointer is also part of the result: it is set only once assets were found, so the step
    // returns false after the "no assets" message too. A window left from an earlier call would
    // falsify that.
    m_pProgress.reset();
    return Authority::Guarded([&] {
        // The selection and the figures depend on what the opening
        // statements do, but nothing may stay booked before the statement
        // file commits the month: they are tried here and rolled back.
        Tessilon::SqlTransaction trial(m_pConnection);
        for (const std::string& statement : booking.opening)
            Tessilon::SqlExec(m_pConnection, statement);
        Properties values;
        MonthValues(values);
        // Read inside the trial, so that the selection sees what the opening statements changed.
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
            m_pConnection,
            Tessilon::FillStatement(m_pConnection, Finance::ReadStatement(m_pConnection, m_nCatalogue, 4), &values));
        if (rows.num_rows() == 0) {
            MessageBox("没有相应的折旧资产。");
            return;
        }
        m_pProgress = std::make_unique<Tessilon::CProgressDlg>();
        m_pProgress->Create(nullptr);
        m_pProgress->HideCancelBtn();
        m_pProgress->SetStatus("正在生成折旧信息...");
        // One step per asset and one that Book takes at the end: 30 assets give a range of 0 to
        // 31, so the bar fills only after the file has been run.
        m_pProgress->SetRange(0, static_cast<int>(rows.num_rows()) + 1);
        m_pProgress->SetStep(1);

        std::vector<std::string> columns;
        for (std::size_t c = 0; c < rows.num_fields(); ++c)
            columns.push_back(Upper(rows.field_name(static_cast<int>(c))));
        const std::string date = ClampedDate();
        std::ostringstream out;
        Finance::CScriptErrorCollector collector;
        CScriptEngine* engine = m_pFactory->GetEngine();
        std::map<std::string, std::string> record;
        for (const mysqlpp::Row& row : rows) {
            m_pProgress->StepIt();
            record.clear();
            for (std::size_t c = 0; c < columns.size(); ++c)
                record[columns[c]] = Tessilon::SqlFieldText(row[c]);
            // The lower-case key cannot overwrite a selected column, as those are stored in
            // capitals.
            record["date"] = date;
            // Must precede the formula lookup, which reads the method code from the table's cell
            // and would otherwise find the previous asset's.
            m_pModel->SetRecord(record);
            // Emptied for each asset, so that out.str() below holds one asset's statement and not
            // those before it.
            out.str(std::string());
            m_pModel->SetStream(&out);
            const std::string method = m_formulas.GetRowMethod();
            bool broken = false;
            // Three cases: a compiled formula is run and may fail; a code whose formula did not
            // compile counts as failed; a code with no formula at all is not broken, and the asset
            // goes on to Save without a calculation.
            if (CompiledScript* script = m_formulas.GetRowScript())
                broken = !engine->Execute(script, nullptr);
            else
                broken = m_formulas.IsBroken(method);
            // The first column of statement 4 is taken as the asset's id, whatever its name.
            const std::string id = columns.empty() ? std::string() : Tessilon::SqlFieldText(row[0]);
            if (broken) {
                const std::string code = m_pModel->GetValue("SBBH");
                booking.failed.push_back(code.empty() ? id : code);
                // Only the first message is kept. Formulas that do not compile fail in Init,
                // before this collector exists, so such an asset can be named without a message.
                if (booking.firstError.empty() && !collector.Errors().empty())
                    booking.firstError = collector.Errors().front().message;
                // Cleared so that the next failure does not show this one's message. The continue
                // skips Save, so half-calculated values of a failed formula do not become a line.
                collector.Clear();
                continue;
            }
            if (m_pModel->Save(id.c_str())) {
                booking.lines.push_back(out.str());
                ++booking.lineCount;
            }
        }
        // The stream is a local of this lambda, so the model gives up its pointer before the
        // lambda returns.
        m_pModel->SetStream(nullptr);
    }) && m_pProgress;
}

bool CZheJiuRun::Ask(const Booking& booking)
{
    if (booking.failed.empty())
        return true;
    // With nothing calculated there is no remainder to ask about. Returning false also keeps the
    // opening statements from being booked on their own.
    if (booking.lineCount == 0) {
        MessageBox("没有生成折旧信息，折旧未执行。", {}, MB_OK | MB_ICONERROR);
        return false;
    }
    std::string names;
    for (std::size_t i = 0; i < booking.failed.size() && i < kFailedListed; ++i)
        names += (names.empty() ? "" : "\n") + booking.failed[i];
    // The number is the total, not the rest: with 25 failures the first 20 are listed, followed by
    // 等25项.
    if (booking.failed.size() > kFailedListed)
        names += Format("等%d项", static_cast<int>(booking.failed.size()));
    if (!booking.firstError.empty())
        names += "\n" + booking.firstError;
    return MessageBox(Format("以下资产折旧公式执行失败，未生成折旧信息：\n%s\n是否对其余资产进行折旧？", names.c_str()),
                      {}, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CZheJiuRun::Book(const Booking& booking)
{
    // A local, so the folder and the file are removed on each return below, but not before the
    // client has run the file.
    Finance::CZheJiuStatementFile file;
    std::string why;
    if (!file.Create(why)) {
        MessageBox(Format("不能创建折旧文件：%s", why.c_str()), {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!Tessilon::WriteStatementFile(file.GetPath(), booking.Statements(), why)) {
        MessageBox(Format("不能创建折旧文件：%s", file.GetPath().c_str()), {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (m_pProgress)
        m_pProgress->SetStatus("正在进行折旧操作...");
    std::string error;
    // The trial transaction ended with Calculate, so its locks do not hold up the client, which
    // runs the file in a session of its own.
    if (Tessilon::ExecuteSqlFile().Execute(file.GetPath().c_str(), nullptr, error))
        MessageBox("折旧成功", {}, MB_OK | MB_ICONINFORMATION);
    else
        MessageBox("折旧失败。原因为\r\n" + error, {}, MB_OK | MB_ICONERROR);
    // The extra step that Calculate added to the range.
    if (m_pProgress)
        m_pProgress->StepIt();
}
