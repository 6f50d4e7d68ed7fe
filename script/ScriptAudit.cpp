/*
 * Turns audit calls made by a script into recorded messages with the cells they concern. AuditStub
 * finds the native object and calls a method, which forwards to Check, Condition or Always with
 * its comparison and severity fixed. These return early when the test passes; otherwise
 * getAuditInfo builds the message from the remaining arguments and Record hands it to m_result. A
 * failed check still returns 1, so it is no script error; 0 is returned when reading an argument
 * fails. Messages gather in m_result until getAuditResult takes them out.
 */
#include "script/ScriptAudit.h"

#include <algorithm>
#include <cmath>

#include "script/ScriptCell.h"
#include "script/ScriptFloatRow.h"
#include "script/ScriptProxy.h"
#include "script/internal/JsApi.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Table.h"

namespace {

// Each instantiation is a plain function that the method table can point to, with the member to
// call fixed at compile time. If no CScriptAudit is found behind obj, the call does nothing and
// returns 1.
template <int (CScriptAudit::*Method)(JSContext*, JSObject*, ScriptArgs&)>
int AuditStub(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptAudit* self = CScriptProxy::getObjectAs<CScriptAudit>(cx, obj);
    return self ? (self->*Method)(cx, obj, args) : 1;
}

// The cast on "eq" picks the script overload, since the class also has an eq taking two doubles
// and a table. "e" and "w" are second names for error and warning. The null row closes the table,
// so new entries belong above it.
const ScriptFunctionDef kAuditMethods[] = {
    {"lt", AuditStub<&CScriptAudit::lt>, 3},
    {"le", AuditStub<&CScriptAudit::le>, 3},
    {"eq", AuditStub<static_cast<int (CScriptAudit::*)(JSContext*, JSObject*, ScriptArgs&)>(
                         &CScriptAudit::eq)>,
     3},
    {"gt", AuditStub<&CScriptAudit::gt>, 3},
    {"ge", AuditStub<&CScriptAudit::ge>, 3},
    {"ne", AuditStub<&CScriptAudit::ne>, 3},
    {"a", AuditStub<&CScriptAudit::a>, 2},
    {"error", AuditStub<&CScriptAudit::error>, 1},
    {"e", AuditStub<&CScriptAudit::error>, 1},
    {"wlt", AuditStub<&CScriptAudit::wlt>, 3},
    {"wle", AuditStub<&CScriptAudit::wle>, 3},
    {"weq", AuditStub<&CScriptAudit::weq>, 3},
    {"wgt", AuditStub<&CScriptAudit::wgt>, 3},
    {"wge", AuditStub<&CScriptAudit::wge>, 3},
    {"wne", AuditStub<&CScriptAudit::wne>, 3},
    {"wa", AuditStub<&CScriptAudit::wa>, 2},
    {"warning", AuditStub<&CScriptAudit::warning>, 1},
    {"w", AuditStub<&CScriptAudit::warning>, 1},
    {nullptr, nullptr, 0},
};

// Arrays longer than this are walked by their own elements, so that a
// sparse array of a huge length costs no more than its elements.
constexpr uint32_t kAuditDenseLimit = 65536;

// Adds the cell that a cell object names, when it lies inside its table.
void AddAuditCell(CAuditResult::AuditInfo& info, const CScriptCell& cell)
{
    int col = 0;
    int row = 0;
    // The table is used only after getPhyPos has succeeded, so the order of the tests below
    // matters.
    CTable* table = cell.getTable();
    if (cell.getPhyPos(col, row) && row >= 0 && col >= 0 && row < table->GetRowCount() &&
        col < table->GetColumnCount())
        info.AddCell(table, col, row);
}

// Adds the cell of the float row under the cursor in the logical column
// that the value gives, when there is one.
void AddAuditFloatCell(CAuditResult::AuditInfo& info, const CScriptFloatRow& floatRow,
                       JS::HandleValue column)
{
    int logicCol = 0;
    int col = 0;
    int row = 0;
    // A column given as text, such as "3", is not converted: isNumber fails and the float row adds
    // no cell.
    if (column.isNumber() && ScriptTable::IntegerOfNumber(column.toNumber(), logicCol) &&
        floatRow.GetCursorCell(logicCol, col, row))
        info.AddCell(floatRow.GetTable(), col, row);
}

// An element key: small indexes are integer ids, those from 2^31 on are
// strings in canonical decimal form.
bool AuditArrayIndex(JSContext* cx, JS::HandleId id, uint32_t& index)
{
    if (id.isInt()) {
        index = static_cast<uint32_t>(id.toInt());
        return true;
    }
    if (!id.isString())
        return false;
    std::string digits;
    if (!ScriptJs::AppendUtf8(cx, id.toString(), digits)) {
        // The key is merely skipped, so its exception must not stay pending while the walk goes
        // on.
        JS_ClearPendingException(cx);
        return false;
    }
    // Canonical means no leading zero: "0" passes, "07" is an ordinary property name. Ten digits
    // at most also keep the sum below from overflowing.
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1))
        return false;
    unsigned long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // The largest array index is 4294967294, because a length cannot exceed 4294967295.
    if (value >= 0xFFFFFFFFull)
        return false;
    index = static_cast<uint32_t>(value);
    return true;
}

// Lists the indexes to visit in ascending order, then reads the elements and adds the cells they
// name. Arrays inside the array are not walked. False means that a script error was raised; cells
// added before it remain in info, which the caller then drops.
bool AddAuditArray(JSContext* cx, JS::HandleObject array, CAuditResult::AuditInfo& info)
{
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, array, &length))
        return false;
    std::vector<uint32_t> indexes;
    if (length <= kAuditDenseLimit) {
        // Holes are listed too; they normally read as undefined and are passed over as
        // non-objects.
        indexes.resize(length);
        for (uint32_t i = 0; i < length; ++i)
            indexes[i] = i;
    } else {
        JS::RootedIdVector ids(cx);
        if (!js::GetPropertyKeys(cx, array, JSITER_OWNONLY, &ids))
            return false;
        for (size_t i = 0; i < ids.length(); ++i) {
            uint32_t index = 0;
            // Keys that are no index, such as named properties set on the array, are dropped here.
            if (AuditArrayIndex(cx, ids[i], index) && index < length)
                indexes.push_back(index);
        }
        // The walk needs ascending order, because consumed can only rule out indexes up to the
        // last column taken.
        std::sort(indexes.begin(), indexes.end());
    }
    JS::RootedValue element(cx);
    JS::RootedValue column(cx);
    long long consumed = -1;  // an element taken as a float row's column
    for (uint32_t index : indexes) {
        // For [floatRow, 2, cell], index 0 sets consumed to 1 and reads the 2 as its column, index
        // 1 is skipped here, and index 2 adds the cell. The signed 64-bit type lets -1 stand for
        // none and keeps index + 1 from wrapping.
        if (static_cast<long long>(index) <= consumed)
            continue;
        if (!JS_GetElement(cx, array, index, &element))
            return false;
        if (!element.isObject())
            continue;
        CScriptObject* native = CScriptProxy::getObject(cx, &element.toObject());
        if (auto* cell = dynamic_cast<CScriptCell*>(native)) {
            AddAuditCell(info, *cell);
        } else if (auto* floatRow = dynamic_cast<CScriptFloatRow*>(native)) {
            consumed = static_cast<long long>(index) + 1;
            // Without this reset, a float row at the end of the array would reuse the column of an
            // earlier one.
            column.setUndefined();
            if (consumed < length && !JS_GetElement(cx, array, index + 1, &column))
                return false;
            AddAuditFloatCell(info, *floatRow, column);
        }
    }
    return true;
}

}  // namespace

CScriptAudit::CScriptAudit() = default;

CScriptAudit::~CScriptAudit() = default;

CAuditResult* CScriptAudit::getAuditResult()
{
    CAuditResult* result = m_result.fectch();
    result->setTableID("");
    return result;
}

// Serves native callers, with the same tolerance as the script check. Positions are added as
// given, without the range test of AddAuditCell, and a null message becomes an empty text that is
// still recorded.
void CScriptAudit::eq(double a, double b, CTable* table, const std::vector<CPoint>& positions,
                      const char* message)
{
    // Written as a negation so that a NaN difference counts as equal. With a tolerance of 0.001, 1
    // and 1.0005 record nothing, while 1 and 1.01 record an error.
    if (!(std::fabs(a - b) > m_dDeltaEq))
        return;
    auto info = std::make_unique<CAuditResult::AuditInfo>(message ? message : "");
    for (const CPoint& position : positions)
        info->AddCell(table, position.x, position.y);
    m_result.error(info.release());
}

int CScriptAudit::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    if (id.GetName() == "deltaeq") {
        vp.SetNumber(m_dDeltaEq);
        return 1;
    }
    return CScriptObject::getProperty(cx, obj, id, vp);
}

int CScriptAudit::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    if (id.GetName() == "deltaeq") {
        // Converting into a local keeps the old tolerance when the conversion fails.
        double tolerance = 0;
        if (!vp.ToNumber(tolerance))
            return 0;
        m_dDeltaEq = tolerance;
        return 1;
    }
    return CScriptObject::setProperty(cx, obj, id, vp);
}

bool CScriptAudit::declareProperties(JSContext* cx, JSObject* obj)
{
    // The name must match the one tested in getProperty and setProperty, which hold the actual
    // behaviour.
    return CScriptObject::declareProperties(cx, obj) && DefineNativeProperty(cx, obj, "deltaeq");
}

bool CScriptAudit::declareMethods(JSContext* cx, JSObject* obj)
{
    return DefineFunctions(cx, obj, kAuditMethods);
}

// Here first is 2 after two compared values, 1 after a condition and 0 when there is nothing to
// test. The message is built in a local and moved to info at the end, so info stays null when an
// array raises an error halfway.
bool CScriptAudit::getAuditInfo(JSContext* cx, const ScriptArgs& args, unsigned first,
                                std::unique_ptr<CAuditResult::AuditInfo>& info)
{
    info.reset();
    const unsigned count = args.Count();
    // A number in the message place is not turned into text; it counts as no message, which is a
    // success with info left null.
    if (first >= count || !args[first].IsString())
        return true;
    auto made = std::make_unique<CAuditResult::AuditInfo>(args[first].ToString());
    for (unsigned k = first + 1; k < count; ++k) {
        const ScriptSlot arg = args[k];
        if (!arg.IsObject())
            continue;
        // Rooted because the calls below enter the engine, which may collect garbage and move
        // objects.
        JS::RootedObject object(cx, arg.GetObject());
        if (arg.IsArray()) {
            if (!AddAuditArray(cx, object, *made))
                return false;
            continue;
        }
        CScriptObject* native = CScriptProxy::getObject(cx, object);
        if (auto* cell = dynamic_cast<CScriptCell*>(native)) {
            AddAuditCell(*made, *cell);
        } else if (auto* floatRow = dynamic_cast<CScriptFloatRow*>(native)) {
            ++k;  // the column, taken whether it is one or not
            // A float row as the last argument has no column, so undefined stands in and no cell
            // is added.
            JS::RootedValue column(cx, k < count ? ScriptSlotAccess::Value(args[k]).get()
                                                 : JS::UndefinedValue());
            AddAuditFloatCell(*made, *floatRow, column);
        }
    }
    info = std::move(made);
    return true;
}

void CScriptAudit::Record(std::unique_ptr<CAuditResult::AuditInfo> info, bool asWarning)
{
    if (!info)
        return;
    // release gives up ownership, so the collecting result has to take over the raw pointer.
    if (asWarning)
        m_result.warning(info.release());
    else
        m_result.error(info.release());
}

// Both values are converted before the comparison, and a failed conversion ends the call with 0.
// The message and cells are read only after a failed comparison, so a passing check never looks at
// them.
int CScriptAudit::Check(JSContext* cx, const ScriptArgs& args, Compare compare, bool asWarning)
{
    double a = 0;
    double b = 0;
    if (!args[0].ToNumber(a) || !args[1].ToNumber(b))
        return 0;
    const double delta = m_dDeltaEq;
    bool passed = false;
    // With delta 0.001, a = 1.0005 and b = 1: Le passes since 1.0005 <= 1.001, Eq passes since
    // 0.0005 is not above delta, Ne fails since it is below, and Lt fails because strict
    // comparisons ignore delta. The negated forms of Eq and Ne let a NaN pass.
    switch (compare) {
    case Compare::Lt: passed = a < b; break;
    case Compare::Le: passed = a <= b + delta; break;
    case Compare::Eq: passed = !(std::fabs(a - b) > delta); break;
    case Compare::Gt: passed = a > b; break;
    case Compare::Ge: passed = a >= b - delta; break;
    case Compare::Ne: passed = !(std::fabs(a - b) < delta); break;
    }
    if (passed)
        return 1;
    std::unique_ptr<CAuditResult::AuditInfo> info;
    if (!getAuditInfo(cx, args, 2, info))
        return 0;
    Record(std::move(info), asWarning);
    return 1;
}

int CScriptAudit::Condition(JSContext* cx, const ScriptArgs& args, bool asWarning)
{
    if (args[0].ToBoolean())
        return 1;
    std::unique_ptr<CAuditResult::AuditInfo> info;
    if (!getAuditInfo(cx, args, 1, info))
        return 0;
    Record(std::move(info), asWarning);
    return 1;
}

int CScriptAudit::Always(JSContext* cx, const ScriptArgs& args, bool asWarning)
{
    std::unique_ptr<CAuditResult::AuditInfo> info;
    if (!getAuditInfo(cx, args, 0, info))
        return 0;
    Record(std::move(info), asWarning);
    return 1;
}

// The methods down to warning differ only in the comparison and the final flag, true for a
// warning. The object parameter goes unused but keeps the signature that AuditStub requires.
int CScriptAudit::lt(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Lt, false); }
int CScriptAudit::le(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Le, false); }
int CScriptAudit::eq(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Eq, false); }
int CScriptAudit::gt(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Gt, false); }
int CScriptAudit::ge(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Ge, false); }
int CScriptAudit::ne(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Ne, false); }
int CScriptAudit::a(JSContext* cx, JSObject*, ScriptArgs& args) { return Condition(cx, args, false); }
int CScriptAudit::error(JSContext* cx, JSObject*, ScriptArgs& args) { return Always(cx, args, false); }
int CScriptAudit::wlt(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Lt, true); }
int CScriptAudit::wle(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Le, true); }
int CScriptAudit::weq(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Eq, true); }
int CScriptAudit::wgt(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Gt, true); }
int CScriptAudit::wge(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Ge, true); }
int CScriptAudit::wne(JSContext* cx, JSObject*, ScriptArgs& args) { return Check(cx, args, Compare::Ne, true); }
int CScriptAudit::wa(JSContext* cx, JSObject*, ScriptArgs& args) { return Condition(cx, args, true); }
int CScriptAudit::warning(JSContext* cx, JSObject*, ScriptArgs& args) { return Always(cx, args, true); }
