#pragma once

// Copies one whole MySQL table of the asset database into a new dBASE III
// file that other programs read: every row read over the shared connection,
// one DBF field per column derived from the column's type, the rows written
// while a progress window counts them. The file is written under a
// temporary name beside the target and renamed when complete, so a failure
// (a full disk included) leaves no file and Excute returns false with
// "写入dbf数据库时出错".
//
// Fields: SMALLINT, MEDIUMINT, INT, TINYINT UNSIGNED, FLOAT, DOUBLE and
// DECIMAL are numbers 'N' of the column's length (at most 20) and its
// decimals (6 for a FLOAT or DOUBLE declared without them), right-aligned
// decimal text; DATE is a date 'D' ("YYYYMMDD"); TIME, DATETIME and
// TIMESTAMP keep their text, which holds the time of day; any other column
// is a text 'C' of twice the column's characters (the GBK bytes they may
// take), at most 254. The header names GBK as the texts' code page. Names
// are cut to 10 bytes; a repeated name gets "_" and a number. NULL is a
// blank field. A value longer than its field is cut (a number that does not
// fit is left blank); GetLastError then says how many were
// ("有%d个值被截断") while Excute still succeeds.

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

class SqlRawRows;

class TESSILON_API CMysqlToDBF {
public:
    struct FieldSpec {
        std::string name;
        char type = 'C';
        unsigned char width = 1;
        unsigned char decimals = 0;
    };

    CMysqlToDBF();
    CMysqlToDBF(const CMysqlToDBF&);
    CMysqlToDBF& operator=(const CMysqlToDBF&);
    ~CMysqlToDBF();

    bool Excute(const std::string& table, const std::string& dbfPath);
    const std::string& GetLastError() const { return m_strError; }
    const std::vector<FieldSpec>& Fields() const { return m_fields; }

protected:
    bool GetMysqlDBData();
    bool CreateDBF();
    bool WritDBFData();

private:
    std::string m_strTable;
    std::string m_strDbfPath;
    std::string m_strError;
    std::shared_ptr<SqlRawRows> m_pResult;
    std::vector<FieldSpec> m_fields;
    std::string m_strTemp;
    int m_nCut = 0;
};

}  // namespace Tessilon
