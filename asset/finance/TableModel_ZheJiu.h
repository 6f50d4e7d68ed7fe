#pragma once

// The model the monthly run puts behind the depreciation form "资产折旧":
// one asset's record as field name to text. SetRecord completes a missing
// residual value ("CZ") or rate ("CZL") from the amount ("JE"); Save writes
// the per-asset statement, filled from the record with every value escaped,
// as one line of the run's statement file. The formula results never
// accept input.

#include <iosfwd>
#include <map>
#include <string>

#include "asset/common/TableModle_Single.h"
#include "asset/finance/FinanceExport.h"

namespace mysqlpp {
class Connection;
}

class FINANCE_API TableModel_ZheJiu : public COMMON::TableModle_Single {
public:
    explicit TableModel_ZheJiu(const std::string& statement);
    ~TableModel_ZheJiu() override;

    bool Load(const char* key) override;
    void Clear() override;
    bool IsCellEditable(int row, int col) const override;
    // False, writing nothing, without a stream or with an empty key.
    bool Save(const char* key) override;

    // Clears the table's data area (and with it this model and its
    // stream), takes the record and completes the residual pair.
    void SetRecord(const std::map<std::string, std::string>& record);
    void SetStream(std::ostream* stream) { m_pStream = stream; }
    // Escapes the values by this connection (not owned); by the client
    // library's rule without one.
    void SetConnection(mysqlpp::Connection* connection) { m_pConnection = connection; }

    std::string GetValue(const std::string& field) const;

private:
    void CompleteResidual();
    int DecimalsOf(const char* field) const;

    std::ostream* m_pStream = nullptr;
    std::string m_strStatement;
    mysqlpp::Connection* m_pConnection = nullptr;
};
