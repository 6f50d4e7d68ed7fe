#pragma once

// The statement file of one monthly run: "__zhejiu.sql" in a fresh folder
// of mode 0700 made in the temporary folder (TMPDIR, else /tmp), opened
// exclusively, never following a link. The folder and the file go when the
// object goes, on every path: they hold the month's figures and nothing
// reads them later.

#include <fstream>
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
    std::ostream& Stream() { return m_stream; }
    // Flushes and closes; false when anything written was lost.
    bool Close();
    const std::string& GetPath() const { return m_strPath; }

    static constexpr const char* kFileName = "__zhejiu.sql";

private:
    void Remove();

    std::string m_strFolder;
    std::string m_strPath;
    std::ofstream m_stream;
};

}  // namespace Finance
