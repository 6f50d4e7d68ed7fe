#pragma once

// The messages of audit runs: one message (AuditInfo) with the cells it
// concerns, the errors and warnings of one run (CAuditResult), and the
// results of one reporting unit (CUnitAuditResult).
//
// Ownership: a result owns the messages in its lists and deletes them with
// itself; a unit result owns its results. Both are move-only, so a message
// list always has exactly one owner: fectch and moveResultTo hand messages
// over explicitly, and a moved-from result is empty.

#include <memory>
#include <string>
#include <vector>

#include "script/AmbrelithExport.h"

class CTable;

// One cell a message concerns: physical, 0-based column and row (the row as
// the table shows it, float rows counted).
struct AMBRELITH_API AuditCellRef {
    CTable* m_pTable = nullptr;  // not owned
    int m_nCol = 0;
    int m_nRow = 0;
};

class AMBRELITH_API CAuditResult {
public:
    class AMBRELITH_API AuditInfo {
    public:
        AuditInfo() = default;
        explicit AuditInfo(std::string message) : m_strMsg(std::move(message)) {}
        virtual ~AuditInfo();
        AuditInfo(const AuditInfo&) = delete;
        AuditInfo& operator=(const AuditInfo&) = delete;

        void AddCell(CTable* table, int col, int row);

        std::string m_strMsg;
        std::vector<std::unique_ptr<AuditCellRef>> m_cells;
    };

    CAuditResult() = default;
    // Takes ownership of the messages in both lists.
    CAuditResult(std::string tableID, const std::vector<AuditInfo*>& errors,
                 const std::vector<AuditInfo*>& warnings);
    virtual ~CAuditResult();
    CAuditResult(const CAuditResult&) = delete;
    CAuditResult& operator=(const CAuditResult&) = delete;
    CAuditResult(CAuditResult&& other) noexcept;
    CAuditResult& operator=(CAuditResult&& other) noexcept;

    const std::string& getTableID() const { return m_strTableID; }
    void setTableID(const char* id) { m_strTableID = id ? id : ""; }

    const std::vector<AuditInfo*>& getErrors() const { return m_errors; }
    const std::vector<AuditInfo*>& getWarnings() const { return m_warnings; }

    // Appends the message, owned from now on; null is ignored.
    void error(AuditInfo* info);
    void warning(AuditInfo* info);

    // A new result (the caller's) with this result's identifier and
    // messages; this result keeps its identifier and is left without
    // messages.
    [[nodiscard]] CAuditResult* fectch();

    // Appends this result's errors and warnings, in order, to the target's,
    // which owns them afterwards; this result is left without messages.
    // Nothing for a null target or the result itself.
    void moveResultTo(CAuditResult* target);

private:
    void DeleteMessages();

    std::string m_strTableID;
    std::vector<AuditInfo*> m_errors;
    std::vector<AuditInfo*> m_warnings;
};

// The audit outcome of one reporting unit, filled by the client: the cross-
// table result first, then one result per table.
class AMBRELITH_API CUnitAuditResult {
public:
    CUnitAuditResult() = default;
    virtual ~CUnitAuditResult();
    CUnitAuditResult(const CUnitAuditResult&) = delete;
    CUnitAuditResult& operator=(const CUnitAuditResult&) = delete;
    CUnitAuditResult(CUnitAuditResult&& other) noexcept;
    CUnitAuditResult& operator=(CUnitAuditResult&& other) noexcept;

    std::string m_strUnitCode;
    std::string m_strUnitName;
    std::vector<CAuditResult*> m_results;  // owned

private:
    void DeleteResults();
};
