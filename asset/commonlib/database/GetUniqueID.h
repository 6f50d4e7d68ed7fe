#pragma once

// The allocator of record numbers: one counter row per (type, sub-key) in
// `db_count` (type, subKey, ID), ID being the next number to hand out.
// GetUniqueIDs reads, allocates or sets a counter, and asks the user for
// the first number when a counter that is to hand out numbers is missing.
//
// Blocks never overlap, also between programs: a block is taken by one
// UPDATE that moves the counter and hands back its new value, atomic in
// autocommit mode and inside a transaction the caller holds (the row stays
// locked until that transaction ends). The allocator never begins or ends
// a transaction itself, and the start-number dialog is never open while it
// holds a statement. A counter created by two programs at once is decided
// by the primary key on (type, subKey): the loser allocates from the
// winner's row.

#include <functional>
#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

namespace mysqlpp {
class Connection;
}

class TESSILON_API CGetUniqueID {
public:
    // Asks for the first number of a new series, at least `lowest`; false
    // when the user cancels.
    using StartNumberPrompt = std::function<bool(unsigned lowest, unsigned& number)>;

    ~CGetUniqueID();
    CGetUniqueID(const CGetUniqueID&) = delete;
    CGetUniqueID& operator=(const CGetUniqueID&) = delete;

    static CGetUniqueID* GetInstance();

    // Kept, not owned; null forgets the connection.
    void SwitchConnection(mysqlpp::Connection* connection) { m_pConnection = connection; }
    mysqlpp::Connection* GetConnection() const { return m_pConnection; }

    // count > 0: a block of count numbers, the first in `number`; 0: the
    // next number (1 for a missing counter, which stays missing); -1: sets
    // the counter to `number`; -2: the next number, a missing counter first
    // made from the user's start number; below -2: nothing. A counter row
    // whose ID is NULL stands at 1, the start of a series; the user is asked
    // only when there is no row. 1 on success, 0 on failure (no connection,
    // the user cancelled, a database error: those of reading and allocating
    // are shown, those of writing not; a counter, or a block, that leaves
    // the int range: "设置的起始流水号不正确，请重新设置。", nothing moved).
    int GetUniqueIDs(const std::string& type, const std::string& subKey, int& number, int count);

    // The dialog "设置起始编号" unless replaced; an empty function restores it.
    void SetStartNumberPrompt(StartNumberPrompt prompt);

private:
    CGetUniqueID();

    enum class Allocation { Done, Missing, OutOfRange };

    // The counter's value (the start value for a row without one); false
    // when there is no row. `locking` reads as the update does, under its
    // lock. Throws on a database error.
    bool Lookup(const std::string& type, const std::string& subKey, long long& value, bool locking = false);
    // Moves the counter on by count and gives its new value; Missing when
    // there is no row, OutOfRange (nothing moved) when the block or the
    // counter after it would not be an int. Throws on a database error.
    Allocation Allocate(const std::string& type, const std::string& subKey, int count, long long& value);
    // false on a database error (none shown); `duplicate` tells a counter
    // that another program made meanwhile.
    bool InsertData(const std::string& type, const std::string& subKey, long long value, bool* duplicate = nullptr);
    bool UpdateData(const std::string& type, const std::string& subKey, long long value);
    // Inserts the counter, or updates it when another program made it.
    bool SetData(const std::string& type, const std::string& subKey, long long value);
    bool AskStartNumber(unsigned& number);
    std::string KeyCondition(const std::string& type, const std::string& subKey) const;

    static std::unique_ptr<CGetUniqueID> _instance;
    mysqlpp::Connection* m_pConnection = nullptr;
    StartNumberPrompt m_prompt;
};
