#pragma once

// Copies one whole MySQL table of the asset database into a new dBASE III
// file: every row read over the shared connection, one DBF field per
// column derived from the column's type, the rows written while a progress
// window counts them. The file is written under a temporary name beside
// the target and renamed when complete, so a failure leaves no file.
//
// Fields: SMALLINT, MEDIUMINT, INT and TINYINT UNSIGNED 'B' (width the
// column's length); FLOAT, DOUBLE, DECIMAL 'B' with the column's decimals;
// DATE, TIME, DATETIME, TIMESTAMP 'D' (width the column's length); any
// other 'C' of twice the column's characters (the GBK bytes they may
// take), at most 254. Names are cut to 10 bytes; a repeated name gets "_"
// and a number. A value longer than its field is cut; GetLastError then
// says how many were ("有%d个值被截断") while Excute still succeeds.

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
