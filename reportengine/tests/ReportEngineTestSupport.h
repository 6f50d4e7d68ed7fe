#pragma once

// Shared pieces of the report engine tests: design tables over their own
// style manager, text cells, a small script suite, and a recorder of the
// messages that reach the script error reporter.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "table/IScript.h"
#include "table/Table.h"

namespace ReportTest {

// rows x cols stored cells (numeric, the default style), no heads. The table
// frees the manager with its last reference.
std::unique_ptr<CTable> MakeDesign(int rows, int cols, const char* id = "T01");

// Makes the cell a text cell.
void MakeTextCell(CTable& table, int row, int col);

// A copy of the design (the same layout), for one record's values.
std::unique_ptr<CTable> MakeRecord(const CTable& design);

// Keeps the messages reported while it lives.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    const std::vector<std::string>& Messages() const;
    // The line of each report, in order.
    const std::vector<int>& Lines() const;
};

// A script suite held in memory; table names as given (no case folding).
class MemorySuite : public IScript {
public:
    bool loadXml(const char*) override { return false; }
    bool saveXml(std::ostream&) override { return false; }
    void copyTo(IScript* target) override;
    std::string getName() override { return m_name; }
    CTime getTimeModified() override { return m_time; }
    std::string getAuditScript(const char* table) override;
    std::string getCalcScript(const char* table) override;
    std::vector<std::string> getCalcSequence() override { return m_sequence; }
    std::string getCommonScript() override { return m_common; }
    void setName(const char* name) override { m_name = name ? name : ""; }
    void setTimeModified(CTime time) override { m_time = time; }
    void setAuditScript(const char* table, const char* text) override;
    void setCalcScript(const char* table, const char* text) override;
    void setCalcSequence(const std::vector<std::string>& sequence) override { m_sequence = sequence; }
    void setCommonScript(const char* text) override { m_common = text ? text : ""; }

private:
    std::string m_name;
    CTime m_time;
    std::string m_common;
    std::string m_crossAudit;
    std::string m_crossCalc;
    std::map<std::string, std::string> m_audit;
    std::map<std::string, std::string> m_calc;
    std::vector<std::string> m_sequence;
};

}  // namespace ReportTest
