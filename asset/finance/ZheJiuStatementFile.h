#pragma once

// The statement file of one monthly run: "__zhejiu.sql" in a fresh folder
// of mode 0700 made in the temporary folder (TMPDIR, else /tmp), made
// exclusively, never following a link, and written by the asset line's
// writer of statement files (asset/commonlib/maintenance/StatementFile). The
// folder and the file go when the object goes, on every path: they hold the
// month's figures and nothing reads them later.

#include <string>

#include "asset/finance/FinanceExport.h"

namespace Finance {

class FINANCE_API CZheJiuStatementFile {
public:
    CZheJiuStatementFile() = default;
    ~CZheJiuStatementFile();
    CZheJiuStatementFile(const CZheJiuStatementFile&) = delete;
    CZheJiuStatementFile& operator=(const CZheJiuStatementFile&) = delete;

    // False, with the system's reason in error, when the folder or the
    // file cannot be made.
    bool Create(std::string& error);
    const std::string& GetPath() const { return m_strPath; }

    static constexpr const char* kFileName = "__zhejiu.sql";

private:
    void Remove();

    std::string m_strFolder;
    std::string m_strPath;
};

}  // namespace Finance
