/*
 * Keeps audit messages as raw pointers in lists that own them, and hands them from one result to
 * another without copying a message. Each hand-over between results empties the source list,
 * because a pointer left in two lists would be deleted twice. Destruction and move assignment go
 * through DeleteMessages or DeleteResults, and deleting a unit's results deletes their messages in
 * turn.
 */
#include "script/AuditResult.h"

#include <utility>

// AuditInfo

CAuditResult::AuditInfo::~AuditInfo() = default;

void CAuditResult::AuditInfo::AddCell(CTable* table, int col, int row)
{
    auto ref = std::make_unique<AuditCellRef>();
    ref->m_pTable = table;
    ref->m_nCol = col;
    ref->m_nRow = row;
    m_cells.push_back(std::move(ref));
}

// CAuditResult

CAuditResult::CAuditResult(std::string tableID, const std::vector<AuditInfo*>& errors,
                           const std::vector<AuditInfo*>& warnings)
    : m_strTableID(std::move(tableID)), m_errors(errors), m_warnings(warnings)
{
}

CAuditResult::~CAuditResult()
{
    DeleteMessages();
}

// std::exchange leaves the lists of other empty for certain, so its destructor finds nothing to
// delete.
CAuditResult::CAuditResult(CAuditResult&& other) noexcept
    : m_strTableID(std::move(other.m_strTableID)),
      m_errors(std::exchange(other.m_errors, {})),
      m_warnings(std::exchange(other.m_warnings, {}))
{
}

CAuditResult& CAuditResult::operator=(CAuditResult&& other) noexcept
{
    if (this != &other) {
        // The old messages must go before the lists are overwritten, or they would leak. Without
        // the self check this step would delete the very messages about to be taken.
        DeleteMessages();
        m_strTableID = std::move(other.m_strTableID);
        m_errors = std::exchange(other.m_errors, {});
        m_warnings = std::exchange(other.m_warnings, {});
    }
    return *this;
}

void CAuditResult::DeleteMessages()
{
    for (AuditInfo* info : m_errors)
        delete info;
    for (AuditInfo* info : m_warnings)
        delete info;
    m_errors.clear();
    m_warnings.clear();
}

void CAuditResult::error(AuditInfo* info)
{
    // Null is kept out of the lists, so readers of getErrors need no check for entries added here.
    if (info)
        m_errors.push_back(info);
}

void CAuditResult::warning(AuditInfo* info)
{
    if (info)
        m_warnings.push_back(info);
}

CAuditResult* CAuditResult::fectch()
{
    auto* result = new CAuditResult;
    result->m_strTableID = m_strTableID;
    result->m_errors = std::exchange(m_errors, {});
    result->m_warnings = std::exchange(m_warnings, {});
    return result;
}

void CAuditResult::moveResultTo(CAuditResult* target)
{
    if (!target || target == this)
        return;
    // The pointers are appended first and cleared here afterwards: with two errors in the target
    // and three here, the target ends with five and this result with none.
    target->m_errors.insert(target->m_errors.end(), m_errors.begin(), m_errors.end());
    target->m_warnings.insert(target->m_warnings.end(), m_warnings.begin(), m_warnings.end());
    m_errors.clear();
    m_warnings.clear();
}

// CUnitAuditResult

CUnitAuditResult::~CUnitAuditResult()
{
    DeleteResults();
}

CUnitAuditResult::CUnitAuditResult(CUnitAuditResult&& other) noexcept
    : m_strUnitCode(std::move(other.m_strUnitCode)),
      m_strUnitName(std::move(other.m_strUnitName)),
      m_results(std::exchange(other.m_results, {}))
{
}

CUnitAuditResult& CUnitAuditResult::operator=(CUnitAuditResult&& other) noexcept
{
    if (this != &other) {
        // Deletes the results held so far, and through their destructors the messages in them.
        DeleteResults();
        m_strUnitCode = std::move(other.m_strUnitCode);
        m_strUnitName = std::move(other.m_strUnitName);
        m_results = std::exchange(other.m_results, {});
    }
    return *this;
}

void CUnitAuditResult::DeleteResults()
{
    for (CAuditResult* result : m_results)
        delete result;
    m_results.clear();
}
