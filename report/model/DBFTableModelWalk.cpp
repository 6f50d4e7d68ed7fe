// The record lookups of a table model during a walk of many units: the
// record numbers of all the walk's units come from one walk of the index in
// key order (UnitRecordFinder), and the model moves to a unit's record by
// its number instead of searching the index for its key.
//
// What the move leaves must be what Find leaves: the record, its fields, the
// current record number and the key text. Find sets the key text to the key
// it searched, the move to the key the record's fields make; the two agree
// for a key of plain ASCII bytes whose record still holds it, and only such
// keys use the numbers. A record that no longer holds its key, or that
// cannot be read, is left to Find, from the record current before, so that
// Find ends as it would have ended: it takes that record back when it
// cannot read the one it found.

#include "report/model/DBFTableModel.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "report/model/UnitWalk.h"
#include "report/database/UnitRecordFinder.h"

namespace {

// Bytes 1 to 127: the key Find searches (read up to a zero byte) is the
// key itself, and it reads back unchanged from the record's fields.
bool WalkKeyIsPlain(const std::string& key)
{
    return !key.empty()
        && std::all_of(key.begin(), key.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void DBFTableModel::SetUnitWalk(std::shared_ptr<const ModelUnitWalk> walk)
{
    DropWalk();
    m_walk = std::move(walk);
}

void DBFTableModel::DropWalk() const
{
    m_walk.reset();
    std::vector<long>().swap(m_walkRecords);
    m_walkState = WalkRecords::NotFound;
}

void DBFTableModel::FindWalkRecords() const
{
    const std::vector<std::string>& units = *m_walk->units;
    m_walkState = WalkRecords::None;
    if (!m_pDatabase->IsOpen() || !UnitRecordFinder::WorthAWalk(*m_pDatabase, units.size()))
        return;
    m_nWalkKeyChanges = m_pDatabase->GetKeyChangeCount();
    m_walkRecords = UnitRecordFinder::FindAll(*m_pDatabase, units);
    for (std::size_t place = 0; place < units.size(); ++place)
        if (!WalkKeyIsPlain(units[place]))
            m_walkRecords[place] = -1;
    m_walkState = WalkRecords::Found;
}

long DBFTableModel::WalkRecord() const
{
    if (!m_walk)
        return -1;
    const ModelUnitWalk& walk = *m_walk;
    if (walk.over) {
        DropWalk();
        return -1;
    }
    const std::size_t place = walk.place;
    if (place >= walk.units->size() || (*walk.units)[place] != m_strKey)
        return -1;
    if (m_walkState == WalkRecords::NotFound)
        FindWalkRecords();
    if (m_walkState != WalkRecords::Found)
        return -1;
    // Keys added, removed or renamed, or the table closed or opened again:
    // the numbers may no longer be what Find finds, and the rest of the walk
    // searches (finding them all again at every change would cost more than
    // the searches when something writes at every unit).
    if (m_pDatabase->GetKeyChangeCount() != m_nWalkKeyChanges) {
        std::vector<long>().swap(m_walkRecords);
        m_walkState = WalkRecords::None;
        return -1;
    }
    return m_walkRecords[place];
}

bool DBFTableModel::FindUnit() const
{
    const long record = WalkRecord();
    if (record == 0)
        return false;
    const unsigned long before = m_pDatabase->GetCurRecordNum();
    // (Without a record current before, a record that cannot be read would
    // leave another current record number than Find leaves.)
    if (record > 0 && before > 0 && before <= static_cast<unsigned long>(std::numeric_limits<long>::max())) {
        if (m_pDatabase->Move(record) && m_pDatabase->Key() == m_strKey)
            return true;
        (void)m_pDatabase->Move(static_cast<long>(before));
    }
    return m_pDatabase->Find(m_strKey.c_str());
}
