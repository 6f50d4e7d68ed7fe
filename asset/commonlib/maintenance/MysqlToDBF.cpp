#include "asset/commonlib/maintenance/MysqlToDBF.h"

#include <fcntl.h>
#include <mysql.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include <mysql++/mysql++.h>

#include "asset/commonlib/ProgressDlg.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "dbf/DbaseFile.h"
#include "platform/fs/FileException.h"
#include "platform/fs/TempLeftovers.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Tessilon {

namespace {

unsigned char DbfWidth(unsigned long length, unsigned long most)
{
    return static_cast<unsigned char>(std::max<unsigned long>(1, std::min(length, most)));
}

// The widest number field other programs take (FoxPro's and dBASE IV's).
constexpr unsigned long kDbfNumberWidth = 20;
// The client library's decimals of a FLOAT or DOUBLE declared without them.
constexpr unsigned kDbfFloatingDecimals = 31;
// The places such a column gets in its number field.
constexpr unsigned char kDbfDefaultPlaces = 6;
// The temporary table file beside the target.
constexpr const char kDbfTempPrefix[] = ".zkdbf.";
// The language driver of the header that names GBK (code page 936), so
// that another program reads the texts in the right code page.
constexpr unsigned char kDbfGbkDriver = 0x7A;

CMysqlToDBF::FieldSpec DbfNumberField(const MYSQL_FIELD& column, unsigned decimals)
{
    CMysqlToDBF::FieldSpec field;
    field.type = 'N';
    field.width = DbfWidth(column.length, kDbfNumberWidth);
    if (decimals >= kDbfFloatingDecimals)
        decimals = kDbfDefaultPlaces;
    // A point and one digit before it must fit beside the places.
    field.decimals = static_cast<unsigned char>(field.width > 2 ? std::min<unsigned>(decimals, field.width - 2u) : 0);
    return field;
}

CMysqlToDBF::FieldSpec DbfFieldOf(const MYSQL_FIELD& column)
{
    CMysqlToDBF::FieldSpec field;
    const bool isUnsigned = (column.flags & UNSIGNED_FLAG) != 0;
    switch (column.type) {
    case MYSQL_TYPE_TINY:
        // A signed TINYINT is a text of its digits and sign.
        field = isUnsigned ? DbfNumberField(column, 0) : CMysqlToDBF::FieldSpec{{}, 'C', DbfWidth(column.length, 254)};
        break;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        field = DbfNumberField(column, 0);
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        field = DbfNumberField(column, column.decimals);
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        // A dBASE date is eight digits, YYYYMMDD.
        field.type = 'D';
        field.width = 8;
        break;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        // A date field has no room for the time of day: the text keeps it.
        field.width = DbfWidth(column.length, 254);
        break;
    default:
        // The length counts bytes of the connection's character set (4 a
        // character for utf8mb4; binary columns 1).
        field.width = DbfWidth(column.length / (column.charsetnr == 63 ? 1 : 4) * 2, 254);
    }
    field.name = column.name ? column.name : "";
    return field;
}

bool DbfPlainNumber(const std::string& text)
{
    std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool digit = false, point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            digit = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// The number as a dBASE number field holds it: right-aligned in the width.
// The server's own text when it is a plain decimal that fits; else the
// value with the field's places, or fewer when the integer part needs the
// room. Empty when it does not fit at all.
std::string DbfNumberText(const std::string& value, const CMysqlToDBF::FieldSpec& field)
{
    std::string text = value;
    if (value.empty() || !DbfPlainNumber(value) || value.size() > field.width) {
        text.clear();
        const double number = std::strtod(value.c_str(), nullptr);
        for (int places = field.decimals; places >= 0; --places) {
            const std::string formatted = Format("%.*f", places, number);
            if (formatted.size() <= field.width) {
                text = formatted;
                break;
            }
        }
        if (text.empty())
            return {};
    }
    return std::string(field.width - text.size(), ' ') + text;
}

// "2006-01-02" as a dBASE date, "20060102"; empty when it is none.
std::string DbfDateText(const std::string& value)
{
    std::string digits;
    for (char c : value)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits == "00000000")
        return std::string(8, ' ');  // MySQL's zero date: no date
    return digits.size() == 8 ? digits : std::string();
}

// Names of at most 10 bytes, each once.
void DbfUniqueNames(std::vector<CMysqlToDBF::FieldSpec>& fields)
{
    std::set<std::string> used;
    for (CMysqlToDBF::FieldSpec& field : fields) {
        std::string name = Text::GbkTruncate(field.name, 10);
        for (int n = 1; used.count(Text::GbkToUtf8(Text::GbkUpper(Text::Utf8ToGbk(name)))); ++n) {
            const std::string tail = "_" + std::to_string(n);
            name = Text::GbkTruncate(field.name, 10 - tail.size()) + tail;
        }
        used.insert(Text::GbkToUtf8(Text::GbkUpper(Text::Utf8ToGbk(name))));
        field.name = name;
    }
}

// One value of a row into its field of the current record; a value that
// does not fit is cut (a text) or left blank (a number), and counted.
bool DbfWriteField(DfDbaseFile& file, const CMysqlToDBF::FieldSpec& field, int index, const char* data,
                   std::size_t length, int& cut)
{
    // NULL is the empty value: a blank field.
    if (!data)
        return true;
    const std::string value(data, length);
    std::string text = value;
    if (field.type == 'N')
        text = DbfNumberText(value, field);
    else if (field.type == 'D')
        text = DbfDateText(value);
    else if (Text::GbkLength(value) > field.width)
        text = Text::GbkTruncate(value, field.width);
    if (text.empty() && !value.empty()) {
        ++cut;
        return true;
    }
    if (text.size() != value.size() && field.type == 'C')
        ++cut;
    return file.SetFieldValue(index, text) != 0;
}

}  // namespace

CMysqlToDBF::CMysqlToDBF() = default;
// A copy takes the settings and results, never the temporary file of a
// run, which its owner removes.
CMysqlToDBF::CMysqlToDBF(const CMysqlToDBF& other)
    : m_strTable(other.m_strTable),
      m_strDbfPath(other.m_strDbfPath),
      m_strError(other.m_strError),
      m_pResult(other.m_pResult),
      m_fields(other.m_fields),
      m_nCut(other.m_nCut)
{
}

CMysqlToDBF& CMysqlToDBF::operator=(const CMysqlToDBF& other)
{
    if (this != &other) {
        m_strTable = other.m_strTable;
        m_strDbfPath = other.m_strDbfPath;
        m_strError = other.m_strError;
        m_pResult = other.m_pResult;
        m_fields = other.m_fields;
        m_nCut = other.m_nCut;
    }
    return *this;
}
CMysqlToDBF::~CMysqlToDBF()
{
    if (!m_strTemp.empty())
        ::unlink(m_strTemp.c_str());
}

bool CMysqlToDBF::Excute(const std::string& table, const std::string& dbfPath)
{
    m_strTable = table;
    m_strDbfPath = dbfPath;
    m_strError.clear();
    m_nCut = 0;
    if (!GetMysqlDBData()) {
        m_strError = "得到数据库结果集错误";
        return false;
    }
    const bool created = CreateDBF();
    const bool written = created && WritDBFData() && ::rename(m_strTemp.c_str(), m_strDbfPath.c_str()) == 0;
    if (!written && !m_strTemp.empty())
        ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
    if (!written) {
        m_strError = created ? "写入dbf数据库时出错" : "创建DBF数据库错误";
        return false;
    }
    if (m_nCut > 0)
        m_strError = Format("有%d个值被截断", m_nCut);
    return true;
}

bool CMysqlToDBF::GetMysqlDBData()
{
    try {
        mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
        m_pResult = std::make_shared<SqlRawRows>(connection, "SELECT * FROM " + SqlIdentifier(m_strTable));
        return true;
    } catch (const mysqlpp::BadQuery& error) {
        MessageBox(error.what(), {}, MB_OK | MB_ICONERROR);
    } catch (const mysqlpp::BadConversion& error) {
        MessageBox(error.what(), {}, MB_OK | MB_ICONERROR);
    } catch (...) {
        MessageBox("未知错误.", {}, MB_OK | MB_ICONERROR);
    }
    return false;
}

bool CMysqlToDBF::CreateDBF()
{
    m_fields.clear();
    MYSQL_FIELD* columns = ::mysql_fetch_fields(m_pResult->Result());
    for (std::size_t i = 0; i < m_pResult->Fields(); ++i)
        m_fields.push_back(DbfFieldOf(columns[i]));
    DbfUniqueNames(m_fields);
    const std::size_t slash = m_strDbfPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : m_strDbfPath.substr(0, slash);
    // What a killed export left beside its file goes first; an export that
    // still runs holds its own.
    TempLeftovers::Remove(folder, kDbfTempPrefix);
    std::string temp;
    const int fd = TempLeftovers::CreateFile(folder, kDbfTempPrefix, temp);
    if (fd < 0)
        return false;
    // The table file replaces it; while the rows are written the table's
    // own lock keeps other exports' removal away.
    ::close(fd);
    m_strTemp = temp;
    try {
        DfDbaseFile file(m_strTemp);
        for (const FieldSpec& field : m_fields)
            file.AddField(field.name.c_str(), field.type, field.width, field.decimals);
        if (file.Save(3) == 0)
            return false;
    } catch (const FileException&) {
        return false;
    }
    const int header = ::open(m_strTemp.c_str(), O_WRONLY | O_CLOEXEC);
    const bool marked = header >= 0 && ::pwrite(header, &kDbfGbkDriver, 1, 29) == 1;
    return header >= 0 && ::close(header) == 0 && marked;
}

bool CMysqlToDBF::WritDBFData()
{
    DfDbaseFile file;
    if (!file.OpenDBF(m_strTemp))
        return false;
    CProgressDlg progress;
    progress.Create(nullptr);
    progress.HideCancelBtn();
    progress.SetStatus("正在执行,请等待...");
    progress.SetRange(0, static_cast<int>(m_pResult->Rows()));
    progress.SetStep(1);
    progress.StepIt();
    const std::string blank(static_cast<std::size_t>(file.GetRecordLength()), ' ');
    bool ok = true;
    // A full disk or a file-size limit is a write error of the library; the
    // half-written file is dropped by the caller.
    try {
        while (ok && m_pResult->Next()) {
            ok = file.AddRecord(reinterpret_cast<const unsigned char*>(blank.data()), blank.size()) != 0;
            ok = ok && file.MoveEnd() != 0;
            for (std::size_t i = 0; ok && i < m_fields.size(); ++i)
                ok = DbfWriteField(file, m_fields[i], static_cast<int>(i), m_pResult->Data(i), m_pResult->Length(i),
                                   m_nCut);
            ok = ok && file.Update() != 0;
            progress.StepIt();
        }
        ok = ok && file.Flush() != 0;
        file.CloseDBF();
    } catch (const FileException&) {
        file.DiscardCache();
        ok = false;
    }
    progress.DestroyWindow();
    return ok;
}

}  // namespace Tessilon
