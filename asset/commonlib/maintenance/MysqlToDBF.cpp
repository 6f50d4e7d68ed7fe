#include "asset/commonlib/maintenance/MysqlToDBF.h"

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
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace Tessilon {

namespace {

unsigned char DbfWidth(unsigned long length, unsigned long most)
{
    return static_cast<unsigned char>(std::max<unsigned long>(1, std::min(length, most)));
}

CMysqlToDBF::FieldSpec DbfFieldOf(const MYSQL_FIELD& column)
{
    CMysqlToDBF::FieldSpec field;
    field.name = column.name ? column.name : "";
    const bool isUnsigned = (column.flags & UNSIGNED_FLAG) != 0;
    switch (column.type) {
    case MYSQL_TYPE_TINY:
        field.type = isUnsigned ? 'B' : 'C';
        break;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        field.type = 'B';
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        field.type = 'B';
        field.decimals = static_cast<unsigned char>(std::min<unsigned>(column.decimals, 255));
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        field.type = 'D';
        break;
    default:
        field.type = 'C';
    }
    if (field.type == 'C') {
        // The length counts bytes of the connection's character set (4 a
        // character for utf8mb4; binary columns 1).
        const unsigned long perCharacter = column.charsetnr == 63 ? 1 : 4;
        field.width = DbfWidth(column.length / perCharacter * 2, 254);
    } else {
        field.width = DbfWidth(column.length, 255);
    }
    return field;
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

}  // namespace

CMysqlToDBF::CMysqlToDBF() = default;
CMysqlToDBF::CMysqlToDBF(const CMysqlToDBF&) = default;
CMysqlToDBF& CMysqlToDBF::operator=(const CMysqlToDBF&) = default;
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
    if (!CreateDBF()) {
        m_strError = "创建DBF数据库错误";
        return false;
    }
    if (!WritDBFData()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
        m_strError = "写入dbf数据库时出错";
        return false;
    }
    if (::rename(m_strTemp.c_str(), m_strDbfPath.c_str()) != 0) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
        m_strError = "写入dbf数据库时出错";
        return false;
    }
    m_strTemp.clear();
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
    std::string temp = (slash == std::string::npos ? std::string(".") : m_strDbfPath.substr(0, slash)) +
                       "/.zkdbf.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::close(fd);
    m_strTemp = temp;
    DfDbaseFile file(m_strTemp);
    for (const FieldSpec& field : m_fields)
        file.AddField(field.name.c_str(), field.type, field.width, field.decimals);
    return file.Save(3) != 0;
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
    while (ok && m_pResult->Next()) {
        ok = file.AddRecord(reinterpret_cast<const unsigned char*>(blank.data()), blank.size()) != 0;
        ok = ok && file.MoveEnd() != 0;
        for (std::size_t i = 0; ok && i < m_fields.size(); ++i) {
            const char* data = m_pResult->Data(i);
            const int index = static_cast<int>(i);
            // NULL is the empty value: a blank field, 0 in a 'B' field.
            const std::string value = data ? std::string(data, m_pResult->Length(i)) : std::string();
            if (m_fields[i].type == 'B') {
                file.SetFieldValue(index, std::strtod(value.c_str(), nullptr));
            } else if (data) {
                if (Text::GbkLength(value) > m_fields[i].width)
                    ++m_nCut;
                file.SetFieldValue(index, Text::GbkTruncate(value, m_fields[i].width));
            }
        }
        ok = ok && file.Update() != 0;
        progress.StepIt();
    }
    file.CloseDBF();
    progress.DestroyWindow();
    return ok;
}

}  // namespace Tessilon
