/*
 * Gives scripts a task table whose month method hands out sibling objects for other periods. A
 * call turns its argument into a whole offset, the offset into a target period and the period's
 * string into a key, under which the table copy and its script object are kept. Later calls with
 * the same key reuse both and only load the data again. The maker owns the copies, the engine the
 * objects, so the destructor has to detach the copies from the data source and the database before
 * they go.
 */
#include "report/script/ScriptFhTable.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "report/database/FhDBFDatabase.h"
#include "report/factory/ScriptDataSource.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "script/ScriptProxy.h"
#include "script/ScriptUtil.h"
#include "table/Table.h"

namespace {

const ScriptFunctionDef kFhTableMethods[] = {
    {"month", CScriptFhTable::stub_month, 1},
    {"exist", CScriptFhTable::stub_exist, 0},
    {nullptr, nullptr, 0},
};

// "unitid" and "parentunit" of the cover table's object. A name it cannot
// serve keeps the engine's value.
class CScriptPropTableFhAtts : public CScriptProp {
public:
    explicit CScriptPropTableFhAtts(CScriptFhTable* owner) : m_pOwner(owner) {}

    // Returns 1 with the slot untouched when there is nothing to serve, and 0 only when storing
    // the string fails.
    int getProperty(JSContext*, JSObject*, const ScriptId& id, ScriptSlot vp) override
    {
        CTable* table = m_pOwner->getTable();
        CScriptDataSource* source = m_pOwner->getScriptDS();
        if (!table || !table->IsFaceTable() || !source)
            return 1;
        const std::string unit = source->GetUnit();
        if (id.GetName() == "unitid")
            return vp.SetString(unit) ? 1 : 0;
        if (id.GetName() == "parentunit" && m_pOwner->getUnitManager())
            return vp.SetString(m_pOwner->getUnitManager()->GetParentUnit(unit.c_str())) ? 1 : 0;
        return 1;
    }

private:
    CScriptFhTable* m_pOwner;
};

// The month offset as the old engine read an integer argument: a finite
// number within 32 bits, rounded; anything else is a script error.
bool FhTableMonthArg(JSContext* cx, const ScriptSlot& value, int& months)
{
    double number = 0;
    if (!value.ToNumber(number))
        return false;
    if (!std::isfinite(number) || number > 2147483647.0 || number < -2147483648.0) {
        CScriptUtil::ReportError(cx, "month: can't convert %s to an integer", value.ToString().c_str());
        return false;
    }
    // Halves go up: 1.5 gives 2 and -1.5 gives -1.
    months = static_cast<int>(std::floor(number + 0.5));
    if (number + 0.5 >= 2147483648.0)
        months = std::numeric_limits<int>::max();
    return true;
}

bool FhTableFitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

CScriptFhTable::CScriptFhTable(CTable* table, std::unique_ptr<CTaskTime> period, CScriptDataSource* dataSource)
    : CScriptTable(table), m_pSourceTable(table), m_pDataSource(dataSource), m_pTaskTime(std::move(period))
{
    if (table && table->IsFaceTable()) {
        // One handler serves both names and tells them apart by the id it is asked for.
        auto* atts = new CScriptPropTableFhAtts(this);
        addProperty("unitid", atts);
        addProperty("parentunit", atts);
    }
}

CScriptFhTable::~CScriptFhTable()
{
    // The data source keeps the copies' models by table: let it drop them
    // while the copies are still alive.
    for (const auto& [period, copy] : m_tables) {
        if (m_pDataSource)
            m_pDataSource->LoadData(copy.table.get(), nullptr);
        if (copy.database)
            copy.database->SetReadThrough(copy.table.get(), nullptr);
    }
}

bool CScriptFhTable::declareMethods(JSContext* cx, JSObject* obj)
{
    return CScriptTable::declareMethods(cx, obj) && DefineFunctions(cx, obj, kFhTableMethods);
}

// The engine calls a static function, so the native object is first recovered from obj; without
// one the call succeeds and sets no result.
int CScriptFhTable::stub_month(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptFhTable* self = CScriptProxy::getObjectAs<CScriptFhTable>(cx, obj);
    return self ? self->month(cx, obj, args) : 1;
}

int CScriptFhTable::stub_exist(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptFhTable* self = CScriptProxy::getObjectAs<CScriptFhTable>(cx, obj);
    return self ? self->exist(cx, obj, args) : 1;
}

int CScriptFhTable::month(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    int n = 0;
    if (!FhTableMonthArg(cx, args[0], n))
        return 0;
    if (!m_pTaskTime || !m_pDataSource || !getTable())
        return 0;

    // Scripts ask for the same offsets over and over (once per unit): an
    // offset seen before skips the period arithmetic.
    auto offset = m_offsets.find(n);
    if (offset == m_offsets.end()) {
        std::unique_ptr<CTaskTime> target = MonthTarget(cx, n);
        if (!target)
            return 0;
        // The key stays empty when the target equals this object's own period; that marks the
        // offset as "return the object itself".
        std::string key;
        if (!target->equalTo(m_pTaskTime.get())) {
            // The string is taken before target is moved into the new object.
            key = target->toString();
            if (!m_objects.count(key) && !MakeMonthObject(cx, obj, key, std::move(target)))
                return 0;
        }
        // Stored only after the object exists: a failed attempt is tried again by the next call,
        // and the lookup in m_objects below cannot miss.
        offset = m_offsets.emplace(n, key).first;
    }
    if (offset->second.empty()) {
        args.Result().SetObject(obj);
        return 1;
    }
    CScriptFhTable* object = m_objects.at(offset->second);
    // Loaded on each call, also for a kept object, because the current unit may have changed since
    // the last one.
    m_pDataSource->LoadData(object->getTable(), object->getTaskTime());
    args.Result().SetObject(object->GetJSObject());
    return 1;
}

std::unique_ptr<CTaskTime> CScriptFhTable::MonthTarget(JSContext* cx, int n) const
{
    // Truncating division, as the periods were always counted; in 64 bits,
    // so that no offset overflows.
    const std::int64_t y = m_pTaskTime->getYear();
    const std::int64_t m = m_pTaskTime->getMonth();
    const std::int64_t t = m + n;
    std::int64_t month = 0;
    std::int64_t year = 0;
    // From month 11, n = 3 gives t = 14, so month 2 of the next year. From month 1, n = -1 gives t
    // = 0, so month 12 of the year before; t = -12 gives month 12 two years back.
    if (t > 0) {
        month = (t - 1) % 12 + 1;
        year = y + (t - 1) / 12;
    } else {
        month = t % 12 + 12;
        year = y + t / 12 - 1;
    }
    if (!FhTableFitsInt(year) || !FhTableFitsInt(year - y)) {
        CScriptUtil::ReportError(cx, "month: %d is out of range", n);
        return nullptr;
    }
    // The clone is given differences, not the target itself: 11 to 2 of the next year is passed as
    // 1 and -9.
    return m_pTaskTime->clone(static_cast<int>(year - y), static_cast<int>(month - m), 0, 0, 0, 0);
}

bool CScriptFhTable::MakeMonthObject(JSContext* cx, JSObject* obj, const std::string& key,
                                     std::unique_ptr<CTaskTime> period)
{
    CTable* table = getTable();
    auto copy = std::make_unique<CTable>(table->GetStyleManager(), "A", "");
    copy->Copy(table);
    copy->ClearDataArea();
    auto native = std::make_unique<CScriptFhTable>(copy.get(), std::move(period), m_pDataSource);
    // The constructor took the copy as its own source. Passing on the maker's source instead makes
    // a copy of a copy read through the task table too, not through the copy in between.
    native->m_pSourceTable = m_pSourceTable;
    native->m_pSourceDatabase = m_pSourceDatabase ? m_pSourceDatabase : m_pDatabase;
    JSObject* object = native->newJSObject(cx, obj, nullptr);
    if (!object)
        return false;
    // Up to here a failure frees both, the object before the table it points to. From here the
    // object is the engine's and must not be deleted by this class.
    CScriptFhTable* registered = native.release();
    CScriptProxy::pushObject(cx, object, registered);
    MonthCopy& kept = m_tables[key];
    // Null for another kind of database or for none; then no reading through is set up, and the
    // destructor has none to end.
    kept.database = dynamic_cast<CFhDBFDatabase*>(registered->m_pSourceDatabase);
    if (kept.database)
        kept.database->SetReadThrough(copy.get(), m_pSourceTable);
    // Moved last, since the calls above still need the pointer; the table's address does not
    // change with the move.
    kept.table = std::move(copy);
    m_objects[key] = registered;
    return true;
}

int CScriptFhTable::exist(JSContext*, JSObject*, ScriptArgs& args)
{
    bool has = false;
    if (m_pDatabase && m_pDataSource && getTable()) {
        const std::string unit = m_pDataSource->GetUnit();
        // Asks about a list of just this table, so a result that is not empty means the data is
        // there. Without a database, data source or table the answer is false, not an error.
        has = !m_pDatabase->GetTablesHasData(unit.c_str(), m_pTaskTime.get(), {getTable()}).empty();
    }
    args.Result().SetBool(has);
    return 1;
}
