// The trips a user of the asset line makes with its database maintenance,
// over the demo deployment: a backup restored into a new database, the
// annual upload package received into another, and a table exported as DBF
// and read by the project's reader and by python's dbfread. What arrives is
// compared with what left, table by table and record by record; a failure
// names the table, the record, the field and both values.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "../DemoHome.h"
#include "../ScreenSupport.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/DlgRunUpload.h"
#include "asset/commonlib/maintenance/MysqlToDBF.h"
#include "asset/commonlib/tests/DbfPeerSupport.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace {

using AssetHostTest::DemoTest;

// The tables of the upload package, as the host's menu gives them.
const std::vector<std::string> kRoundTripPackageTables = {"equip_main", "danwei", "dic_sblb", "dic_syzk"};

class AssetRoundTrip : public DemoTest {
protected:
    void SetUp() override
    {
        AssetHostTest::ScreenApp();
        DemoTest::SetUp();
    }
    void TearDown() override
    {
        for (const std::string& made : m_made)
            Admin("drop database if exists `" + made + "`");
        DemoTest::TearDown();
    }

    mysqlpp::Connection Connect(const std::string& database = "")
    {
        mysqlpp::Connection server(true);
        server.set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        server.connect(database.empty() ? nullptr : database.c_str(), admin.host.c_str(), admin.user.c_str(),
                       admin.password.c_str(), static_cast<unsigned>(admin.port));
        return server;
    }
    void Admin(const std::string& sql) { Connect().query(sql).exec(); }

    // A new, empty database that the demo account may load, as an
    // administrator sets one up (its staging names included).
    std::string NewDatabase(const std::string& suffix)
    {
        const std::string made = names.database + suffix;
        m_made.push_back(made);
        Admin("drop database if exists `" + made + "`");
        Admin("create database `" + made + "` character set utf8mb4");
        for (const char* host : {"localhost", "127.0.0.1"})
            for (const std::string& on : {made, made + "\\_\\_zk%"})
                Admin("grant all privileges on `" + on + "`.* to '" + names.account + "'@'" + host + "'");
        return made;
    }

    // config.properties naming another database, as a second deployment's.
    void UseDatabase(const std::string& database)
    {
        Config config;
        config.Attach((home.path / "config.properties").c_str());
        config.SetString("database", database.c_str());
        ASSERT_TRUE(config.SavePrivate());
    }

    // Equipment rows past the demo's three: NULL beside '' in texts and
    // numbers, markup, amounts at the edges of decimal(14,2) and, with
    // beyondGbk, characters of four UTF-8 bytes, which only the line's own
    // utf8mb4 files carry (the upload package and the DBF export are GBK
    // files for other installations and programs).
    void WidenRows(bool beyondGbk)
    {
        Connect(names.database)
            .query("insert into equip_main (sbid, sbmc, sblb, dwid, yz, ljzj, gzrq, syzk) values "
                   "('SB9001', null, '', null, null, 0.00, null, ''), "
                   "('SB9002', '', null, 5, 999999999999.99, -999999999999.99, '', null), "
                   "('SB9003', '<b>&amp;\"''</b>', '0101', 2, 0.01, -0.01, '2024-02-29', '1')")
            .exec();
        if (beyondGbk)
            Connect(names.database)
                .query("insert into equip_main (sbid, sbmc, sblb, dwid, yz) values ('SB😀𠀀', '四字节', '𠀁', 3, 1)")
                .exec();
    }

    std::vector<std::string> Tables(const std::string& database)
    {
        std::vector<std::string> tables;
        mysqlpp::Connection server = Connect();
        mysqlpp::Query query = server.query("select table_name from information_schema.tables where "
                                               "table_schema = %0q and table_type = 'BASE TABLE'");
        query.parse();
        for (const mysqlpp::Row& row : query.store(database))
            tables.emplace_back(row[0].data(), row[0].length());
        // Byte order: the server's collation ties names that differ in case.
        std::sort(tables.begin(), tables.end());
        return tables;
    }

    // Every row of a table as texts ("<null>" for NULL), ordered by all
    // its columns; names gets the column names.
    std::vector<std::vector<std::string>> Rows(const std::string& database, const std::string& table,
                                               std::vector<std::string>* names = nullptr, bool ordered = true)
    {
        mysqlpp::Connection server = Connect(database);
        mysqlpp::StoreQueryResult result = server.query("select * from `" + table + "`").store();
        std::string order;
        for (std::size_t i = 1; i <= result.num_fields(); ++i)
            order += (order.empty() ? "" : ",") + std::to_string(i);
        if (ordered && !order.empty())
            result = server.query("select * from `" + table + "` order by " + order).store();
        if (names)
            for (std::size_t i = 0; i < result.num_fields(); ++i)
                names->push_back(result.field_name(static_cast<int>(i)));
        std::vector<std::vector<std::string>> rows;
        for (const mysqlpp::Row& row : result) {
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < row.size(); ++i)
                texts.push_back(row[i].is_null() ? "<null>" : std::string(row[i].data(), row[i].length()));
            rows.push_back(texts);
        }
        return rows;
    }

    std::string Checksum(const std::string& database, const std::string& table)
    {
        mysqlpp::StoreQueryResult result = Connect().query("checksum table `" + database + "`.`" + table + "`").store();
        return result.num_rows() ? std::string(result[0][1].data(), result[0][1].length()) : "<none>";
    }

    // What differs between the tables of two databases: nothing, or per
    // table its records and fields with both values.
    std::string Compare(const std::string& from, const std::string& to, const std::vector<std::string>& tables)
    {
        std::string out;
        for (const std::string& table : tables) {
            if (Checksum(from, table) == Checksum(to, table))
                continue;
            std::vector<std::string> columns;
            const std::string differences = DbfPeer::Differences(columns, Rows(from, table, &columns), Rows(to, table));
            out += "table " + table + ":\n" + (differences.empty() ? "checksums differ\n" : differences);
        }
        return out;
    }

    static int RunCommand(Tessilon::CDlgRun::CommandRun& command, const std::string& file)
    {
        std::unique_ptr<Tessilon::CRedirect> run(command.NewCommand(file.c_str()));
        if (!run)
            return 1;
        run->SetSleepInterval(5);
        return run->Run();
    }

    std::vector<std::string> m_made;
    ZkTest::TempDir files;
};

TEST_F(AssetRoundTrip, ABackupRestoresIntoANewDatabaseWithEveryTableEqual)
{
    WidenRows(true);
    QPlainTextEdit output;
    const std::string dump = files / "备份.gz";
    Tessilon::CommandBackup backup(nullptr, &output, "");
    ASSERT_EQ(RunCommand(backup, dump), 0) << output.toPlainText().toStdString();

    const std::string copy = NewDatabase("_r");
    UseDatabase(copy);
    Tessilon::CommandRestore restore(nullptr, &output);
    ASSERT_EQ(RunCommand(restore, dump), 0) << output.toPlainText().toStdString();
    const std::vector<std::string> tables = Tables(names.database);
    ASSERT_GT(tables.size(), 20u);
    EXPECT_EQ(Tables(copy), tables);
    EXPECT_EQ(Compare(names.database, copy, tables), "");

    // The demo's own account restores its own database: the demo grants
    // it the staging names too.
    UseDatabase(names.database);
    Tessilon::CommandRestore again(nullptr, &output);
    ASSERT_EQ(RunCommand(again, dump), 0) << output.toPlainText().toStdString();
    EXPECT_EQ(Compare(copy, names.database, tables), "");
}

TEST_F(AssetRoundTrip, TheUploadPackageIsReceivedIntoAnotherDatabaseEqual)
{
    WidenRows(false);
    RecordingMessageSink messages;
    const std::string package = files / "上报.zip";
    {
        Tessilon::CDlgRunUpload dialog;
        std::string tables;
        for (const std::string& table : kRoundTripPackageTables)
            tables += table + " ";
        Tessilon::CommandExport command(nullptr, dialog.Output(), tables.c_str(), "Z", "");
        dialog.m_pCommand = &command;
        dialog.m_strReportDir = (home.path / "report/").string();
        dialog.OnInitDialog();
        dialog.findChild<QLineEdit*>("1022")->setText(QString::fromStdString(package));
        ASSERT_TRUE(dialog.Start(true)) << dialog.Output()->toPlainText().toStdString();
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << "the year's report is found";

    const std::string other = NewDatabase("_u");
    Tessilon::CDlgRunUpload receiver;
    Tessilon::CommandImport import(nullptr, receiver.Output(), "Z", other.c_str(), "");
    receiver.m_pCommand = &import;
    std::string error;
    ASSERT_TRUE(receiver.Receive(package.c_str(), &error)) << error;
    std::vector<std::string> sent = kRoundTripPackageTables;
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(Tables(other), sent);
    EXPECT_EQ(Compare(names.database, other, kRoundTripPackageTables), "");
}

// What the export makes of a MySQL column, worked out from the column as
// information_schema describes it: the field ("NAME type width decimals",
// as DbfPeer gives it) and the kind of its values.
struct ExpectedField {
    std::string field;
    char type = 'C';
    int decimals = 0;
};

ExpectedField ExpectedFieldOf(const std::string& name, const std::string& dataType, const std::string& columnType,
                              long long characters, long long precision, long long scale, bool binary)
{
    const bool isUnsigned = columnType.find("unsigned") != std::string::npos;
    const std::size_t open = columnType.find('(');
    const int display = open == std::string::npos ? 0 : std::atoi(columnType.c_str() + open + 1);
    ExpectedField expected;
    int width = 0;
    if ((dataType == "tinyint" && isUnsigned) || dataType == "smallint" || dataType == "mediumint" ||
        dataType == "int") {
        expected.type = 'N';
        width = std::min(display, 20);
    } else if (dataType == "decimal" || dataType == "float" || dataType == "double") {
        // The digits, a point before the places and a sign; no more than
        // the widest number field other programs take.
        expected.type = 'N';
        expected.decimals = scale < 0 ? 6 : static_cast<int>(scale);
        width = std::min<long long>(20, precision + (scale > 0 ? 1 : 0) + (isUnsigned ? 0 : 1));
    } else if (dataType == "date") {
        expected.type = 'D';
        width = 8;
    } else if (dataType == "datetime" || dataType == "timestamp") {
        width = 19;
    } else if (dataType == "time") {
        width = 10;
    } else if (characters > 0) {
        // Characters take at most two bytes in GBK; binary columns count
        // bytes.
        width = static_cast<int>(std::min<long long>(254, binary ? characters : characters * 2));
    } else {
        width = std::min(std::max(display, 1), 254);
    }
    expected.field = Format("%s %c %d %d", name.c_str(), expected.type, width, expected.decimals);
    return expected;
}

// A MySQL value (nothing for NULL) as DbfPeer reads its field: a NULL text
// is a blank text, a NULL number or date "<null>".
std::string AsDbfText(const std::optional<std::string>& value, const ExpectedField& field)
{
    if (field.type == 'C')
        return value ? *value : "";
    if (!value)
        return "<null>";
    if (field.type == 'N')
        return Format("%.*f", field.decimals, std::strtod(value->c_str(), nullptr));
    std::string digits;
    for (char c : *value)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

TEST_F(AssetRoundTrip, ATableExportedAsDbfReadsBackAsTheMysqlTable)
{
    WidenRows(false);
    for (const std::string& table : kRoundTripPackageTables) {
        SCOPED_TRACE(table);
        std::vector<ExpectedField> fields;
        {
            mysqlpp::Connection server = Connect();
            mysqlpp::Query query = server.query(
                "select column_name, data_type, column_type, character_maximum_length, numeric_precision, "
                "numeric_scale, character_set_name from information_schema.columns where table_schema = %0q and "
                "table_name = %1q order by ordinal_position");
            query.parse();
            for (const mysqlpp::Row& row : query.store(names.database, table)) {
                const auto number = [&row](int i) {
                    return row[i].is_null() ? -1LL : std::atoll(std::string(row[i].data(), row[i].length()).c_str());
                };
                const auto text = [&row](int i) { return std::string(row[i].data(), row[i].length()); };
                fields.push_back(ExpectedFieldOf(text(0), text(1), text(2), number(3), number(4), number(5),
                                                 row[6].is_null() || text(6) == "binary"));
            }
        }
        ASSERT_FALSE(fields.empty());
        std::vector<std::string> expectedFields;
        for (const ExpectedField& field : fields)
            expectedFields.push_back(field.field);
        std::vector<std::vector<std::string>> expected;
        {
            mysqlpp::Connection server = Connect(names.database);
            for (const mysqlpp::Row& row : server.query("select * from `" + table + "`").store()) {
                std::vector<std::string> texts;
                for (std::size_t i = 0; i < row.size(); ++i)
                    texts.push_back(AsDbfText(row[i].is_null() ? std::nullopt
                                                               : std::optional<std::string>(std::string(
                                                                     row[i].data(), row[i].length())),
                                              fields[std::min(i, fields.size() - 1)]));
                expected.push_back(texts);
            }
        }

        const std::string path = files / (table + ".dbf");
        Tessilon::CMysqlToDBF exporter;
        ASSERT_TRUE(exporter.Excute(table, path)) << exporter.GetLastError();
        EXPECT_EQ(exporter.GetLastError(), "") << "no value is cut";
        for (const DbfPeer::Table& read : {DbfPeer::ReadWithOwnReader(path), DbfPeer::ReadWithDbfread(path)}) {
            ASSERT_EQ(read.error, "");
            EXPECT_EQ(read.fields, expectedFields);
            EXPECT_EQ(DbfPeer::Differences(expectedFields, expected, read.records), "") << "table " << table;
        }
    }
}

}  // namespace
