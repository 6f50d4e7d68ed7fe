#pragma once

// The rows of the workload dialog: per workload-method asset its code,
// name, expected total, accumulated and stored monthly workload, and the
// new monthly workload the user types (column 5, the only one that takes
// input and the only one written back). Table and column names come from
// the host's settings and enter the statements as quoted identifiers; ids
// and values as escaped literals.

#include <string>
#include <vector>

#include "asset/common/TableModel_Multi.h"
#include "asset/finance/FinanceExport.h"

class IProperties;

namespace mysqlpp {
class Connection;
}

class FINANCE_API TableModel_SZJGZL : public COMMON::TableModel_Multi {
public:
    TableModel_SZJGZL();
    ~TableModel_SZJGZL() override;

    void ResetProperties(const IProperties* properties) override;
    void SetConnection(mysqlpp::Connection* connection) { m_pConnection = connection; }

    // The ids joined by ","; false after the message when a setting is
    // empty or the statement fails.
    bool Load(const char* ids) override;
    // Column 5 of every row in one transaction; false, rolled back, after
    // the message.
    bool Save(const char* key) override;
    bool IsCellEditable(int row, int col) const override;

    static constexpr int kWorkloadColumn = 5;

private:
    // The setting, or "" after "工作量参数错误：%s为空".
    std::string Setting(const char* key) const;

    const IProperties* m_pProperties = nullptr;
    mysqlpp::Connection* m_pConnection = nullptr;
    std::vector<std::string> m_ids;  // column `ID` of each loaded row
};
