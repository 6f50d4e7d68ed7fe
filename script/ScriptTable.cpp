/*
 * Presents a table to scripts. The constructor enters property handlers for the table's
 * attributes, its rows and the labels and names of its cells, and m_names keeps which label a name
 * stands for. Script methods arrive at the static stubs, which find the native object and forward
 * the call. Both sum methods use splitLogicRowArgs to turn their arguments into a target area and
 * signed source areas; logicRowSum then writes the totals into the target row, while logicRowSumEq
 * hands them to the audit object for comparison.
 */
#include "script/ScriptTable.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "script/ScriptAudit.h"
#include "script/ScriptFloatRow.h"
#include "script/ScriptProxy.h"
#include "script/ScriptUtil.h"
#include "script/internal/JsApi.h"
#include "script/internal/JsUtil.h"
#include "script/internal/ScriptRealm.h"
#include "script/internal/ScriptTableProps.h"
#include "script/internal/ScriptTableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

const ScriptFunctionDef kTableMethods[] = {
    {"getfloatrow", CScriptTable::stub_getFloatRow, 1},
    {"logicrowsum", CScriptTable::stub_logicRowSum, 2},
    {"logicrowsumeq", CScriptTable::stub_logicRowSumEq, 2},
    {nullptr, nullptr, 0},
};

// Labels and names come from the first rows only: old tables were made so.
constexpr int kScannedRows = 100;

}  // namespace

CScriptTable::CScriptTable(CTable* table) : m_pTable(table)
{
    // Without a table the object serves nothing (its methods check too).
    if (!table)
        return;
    // One handler object serves all four names.
    auto* atts = new CScriptPropTableAtts(table);
    for (const char* name : {"tableid", "tablename", "rowcount", "colcount"})
        addProperty(name, atts);
    addProperty("cells", new CScriptPropTableCells(this, 0));
    addProperty("_cells", new CScriptPropTableCells(this, 1));

    // Owned here until entered under a first name.
    auto value = std::make_unique<CScriptPropTableCell>(this);
    auto object = std::make_unique<CScriptPropTableObjectCell>(this);
    CScriptProp* valueHandler = value.get();
    CScriptProp* objectHandler = object.get();
    // The first call releases each handler from its unique_ptr, and later calls pass the plain
    // pointer. If no cell has a label, nothing is released and both handlers are freed when the
    // constructor ends.
    auto enter = [&](const std::string& name) {
        addProperty(name.c_str(), value ? value.release() : valueHandler);
        addProperty(("_" + name).c_str(), object ? object.release() : objectHandler);
    };
    const int rows = std::min(table->GetRowCount(), kScannedRows);
    const int cols = table->GetColumnCount();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const CCell* cell = table->GetCellPtr(row, col);
            if (!ScriptTable::IsDataCell(cell))
                continue;
            // Names are entered in lower case: a cell labelled B3 is reached as b3 for its value
            // and as _b3 for its cell object.
            const std::string label = ScriptTable::AsciiLower(table->GetCellLabel(row, col));
            if (label.empty())
                continue;
            enter(label);
            const std::string name = ScriptTable::AsciiLower(cell->GetName());
            if (!name.empty()) {
                // If two cells carry the same name, the later one in row order decides the label.
                m_names[name] = label;
                enter(name);
            }
        }
    }
}

CScriptTable::~CScriptTable() = default;

std::string CScriptTable::getID() const
{
    return m_pTable ? ScriptTable::AsciiLower(m_pTable->GetTableID()) : std::string();
}

bool CScriptTable::LogicPosition(const std::string& name, int& logicRow, int& logicCol) const
{
    // A cell name wins over a label of the same text. The keys are lower case and the name is
    // looked up as given, so a mixed-case name misses the map and is tried as a label.
    auto named = m_names.find(name);
    const std::string& label = named == m_names.end() ? name : named->second;
    return CTable::ConvertLabelToRowCol(label.c_str(), &logicRow, &logicCol) && logicRow > 0 &&
           logicCol > 0;
}

CPoint CScriptTable::getCell(const char* name) const
{
    int logicRow = 0;
    int logicCol = 0;
    if (!m_pTable || !name || !LogicPosition(name, logicRow, logicCol))
        return CPoint(-1, -1);
    const int phyRow = m_pTable->LogicRowToPhyRow(logicRow);
    const int phyCol = m_pTable->LogicColToPhyCol(logicCol);
    // Physical numbers count from 1, and anything lower means that the logical position has no
    // cell.
    if (phyRow < 1 || phyCol < 1)
        return CPoint(-1, -1);
    // The point has the column in x and the row in y, both counted from 0: physical column 3 gives
    // x = 2.
    return CPoint(phyCol - 1, m_pTable->OriPhyRowToFloatRow(phyRow - 1));
}

bool CScriptTable::setCellValue(int row, int col, JSContext*, const ScriptSlot& value)
{
    // Without a table the write is dropped and still counts as success.
    return !m_pTable || ScriptTable::WriteCellValue(m_pTable, row, col, value);
}

bool CScriptTable::declareMethods(JSContext* cx, JSObject* obj)
{
    return DefineFunctions(cx, obj, kTableMethods);
}

CScriptAudit* CScriptTable::getAuditObject(JSContext* cx, JSObject* obj) const
{
    // OfObject also turns away cross-compartment wrappers, which GetNonCCWObjectGlobal must not
    // get.
    if (!obj || !ScriptRealm::OfObject(obj))
        return nullptr;
    JS::RootedObject global(cx, JS::GetNonCCWObjectGlobal(obj));
    JS::RootedValue audit(cx);
    // Null can mean that there is no audit object or that reading the property threw. The
    // exception is left pending, and callers tell the two apart with JS_IsExceptionPending.
    if (!JS_GetProperty(cx, global, "audit", &audit) || !audit.isObject())
        return nullptr;
    return CScriptProxy::getObjectAs<CScriptAudit>(cx, &audit.toObject());
}

// Gives the object of a floating row, made on first use and kept in m_floatRows by logical row. A
// wrong argument count, a non-integer, a missing row or a row outside the float template returns
// 0, with the result left null.
int CScriptTable::getFloatRow(JSContext* cx, JSObject* thisObj, ScriptArgs& args)
{
    args.Result().SetNull();
    int logicRow = 0;
    if (args.Count() != 1 || !ScriptTable::IntegerOf(args[0], logicRow))
        return 0;
    const int phyRow = m_pTable->LogicRowToPhyRow(logicRow);
    if (phyRow < 1)
        return 0;
    const int templateRow = m_pTable->OriPhyRowToFloatRow(phyRow - 1);
    if (templateRow <= 0 || !m_pTable->IsFloatTemplRow(templateRow))
        return 0;
    // The lookup itself adds an entry for a new row, which is why the failure path erases it
    // again.
    CScriptFloatRow*& cached = m_floatRows[logicRow];
    JSObject* rowObject = ScriptTable::LiveObject(thisObj, cached);
    if (!rowObject) {
        auto* native = new CScriptFloatRow(m_pTable, logicRow);
        JSObject* made = native->declareScriptObject(cx, thisObj);
        // Up to pushObject the native belongs to this method, so a failure has to delete it here.
        if (!made || !ScriptRealm::OfObject(made)) {
            delete native;
            m_floatRows.erase(logicRow);
            return 0;
        }
        CScriptProxy::pushObject(cx, made, native);
        cached = native;
        rowObject = native->GetJSObject();
    }
    args.Result().SetObject(rowObject);
    return 1;
}

// Returns 1 when the arguments are split, 0 when a message was reported and -1 when a script
// exception is pending. Callers turn 0 into a normal return with a null result and -1 into a stop.
// argc is passed apart from args because logicRowSumEq leaves out its trailing message.
int CScriptTable::splitLogicRowArgs(const char* function, JSContext* cx, unsigned argc,
                                    const ScriptArgs& args, CRect& target,
                                    std::vector<CRect>& sources, std::vector<int>& signs)
{
    if (argc < 2) {
        CScriptUtil::ReportMessage(cx, "%s参数太少。", function);
        return 0;
    }
    int targetRow = 0;
    if (!ScriptTable::IntegerOf(args[0], targetRow)) {
        CScriptUtil::ReportMessage(cx, "%s第一个参数必须是整数。", function);
        return 0;
    }
    if (!m_pTable->GetFormulaLogicRowArea(targetRow, target)) {
        CScriptUtil::ReportMessage(cx, "%s无效的逻辑行 #%d。", function, targetRow);
        return 0;
    }
    for (unsigned i = 1; i < argc; ++i) {
        const ScriptSlot arg = args[i];
        long long first = 0;
        long long last = 0;
        int number = 0;
        if (ScriptTable::IntegerOf(arg, number)) {
            // A single number is a range of one row.
            first = last = number;
        } else if (arg.IsObject()) {
            JS::RootedObject range(cx, arg.GetObject());
            JS::RootedValue from(cx);
            JS::RootedValue to(cx);
            // Reading an element can run a getter, which may throw or start a collection; hence
            // the rooted values and the -1.
            if (!JS_GetElement(cx, range, 0, &from) || !JS_GetElement(cx, range, 1, &to))
                return -1;
            int fromRow = 0;
            int toRow = 0;
            // Both ends must already be numbers, so ["2", 5] is rejected and not converted.
            if (!from.isNumber() || !to.isNumber() ||
                !ScriptTable::IntegerOf(ScriptSlotAccess::MakeSlot(cx, &from), fromRow) ||
                !ScriptTable::IntegerOf(ScriptSlotAccess::MakeSlot(cx, &to), toRow)) {
                CScriptUtil::ReportMessage(cx, "%s无效的区间。", function);
                return 0;
            }
            first = fromRow;
            last = toRow;
        }
        // The first end alone decides the sign: [-3, -5] subtracts rows 3, 4 and 5. A range whose
        // first end is larger in size, such as [5, 3], adds no rows.
        const int sign = first < 0 ? -1 : 1;
        // Logical rows are numbered without gaps, so a range reaching past
        // the last row stops at the first row that is missing.
        for (long long j = std::llabs(first); j <= std::llabs(last); ++j) {
            CRect area;
            if (!m_pTable->GetFormulaLogicRowArea(static_cast<int>(j), area)) {
                CScriptUtil::ReportMessage(cx, "%s无效的逻辑行 #%lld。", function, j);
                return 0;
            }
            // Columns are paired by their distance from the left edge, so each source must be as
            // wide as the target.
            if (area.right - area.left != target.right - target.left) {
                CScriptUtil::ReportMessage(cx, "%s左右区域不匹配。", function);
                return 0;
            }
            // The two lists grow together: signs[k] belongs to sources[k].
            sources.push_back(area);
            signs.push_back(sign);
        }
    }
    return 1;
}

namespace {

double ScriptTableNumberAt(const CTable* table, int row, int col)
{
    return ScriptTable::NumberOf(table->GetCellValue(row, col));
}

bool IsNumericDataCell(const CTable* table, int row, int col)
{
    const CCell* cell = table->GetCellPtr(row, col);
    // The order matters: the cell is dereferenced only after IsDataCell has accepted it.
    return ScriptTable::IsDataCell(cell) && cell->IsNumeric();
}

}  // namespace

int CScriptTable::logicRowSum(JSContext* cx, JSObject*, ScriptArgs& args)
{
    args.Result().SetNull();
    CRect target;
    std::vector<CRect> sources;
    std::vector<int> signs;
    const int split =
        splitLogicRowArgs("logicRowSum", cx, args.Count(), args, target, sources, signs);
    // A reported message lets the script go on with a null result; only a pending exception stops
    // it.
    if (split <= 0)
        return split < 0 ? 0 : 1;
    for (int col = target.left; col <= target.right; ++col) {
        if (!IsNumericDataCell(m_pTable, target.top, col))
            continue;
        m_pTable->GetCell(target.top, col)
            .SetRunAttribute(CCell::RUN_FORMULA | CCell::RUN_FORMULA2, true);
        double sum = 0;
        // For logicRowSum(5, [1, 2], -3) with 10, 20 and 5 in a column, row 5 receives 10 + 20 - 5
        // = 25. The source column keeps its offset: with target.left 4 and a source starting at 1,
        // column 6 reads column 3.
        for (size_t k = 0; k < sources.size(); ++k)
            sum += signs[k] * ScriptTableNumberAt(m_pTable, sources[k].top,
                                                  sources[k].left + col - target.left);
        m_pTable->SetCellValue(target.top, col, ScriptTable::FixedText(sum).c_str());
    }
    return 1;
}

int CScriptTable::logicRowSumEq(JSContext* cx, JSObject* thisObj, ScriptArgs& args)
{
    args.Result().SetNull();
    // Rooted because the lookups and conversions below can run script and so trigger a collection.
    JS::RootedObject self(cx, thisObj);
    CScriptAudit* audit = getAuditObject(cx, self);
    // With no audit object there is nothing to compare against, and the call ends quietly unless
    // the lookup threw.
    if (!audit)
        return JS_IsExceptionPending(cx) ? 0 : 1;
    unsigned argc = args.Count();
    std::string message;
    // A trailing string is the message for the audit. The first argument is never taken for it,
    // since it has to be the target row.
    if (argc > 1 && args[argc - 1].IsString()) {
        message = args[argc - 1].ToString();
        --argc;
    }
    CRect target;
    std::vector<CRect> sources;
    std::vector<int> signs;
    const int split = splitLogicRowArgs("logicRowSumEq", cx, argc, args, target, sources, signs);
    if (split <= 0)
        return split < 0 ? 0 : 1;
    // The argument conversions above may have run script; the audit object
    // is looked up again in case that replaced it.
    audit = getAuditObject(cx, self);
    if (!audit)
        return JS_IsExceptionPending(cx) ? 0 : 1;
    for (int col = target.left; col <= target.right; ++col) {
        if (!IsNumericDataCell(m_pTable, target.top, col))
            continue;
        // The target cell comes first, followed by the sources in argument order. CPoint takes the
        // column before the row, the reverse of ScriptTableNumberAt.
        std::vector<CPoint> positions{CPoint(col, target.top)};
        double sum = 0;
        for (size_t k = 0; k < sources.size(); ++k) {
            const CPoint source(sources[k].left + col - target.left, sources[k].top);
            sum += signs[k] * ScriptTableNumberAt(m_pTable, source.y, source.x);
            positions.push_back(source);
        }
        audit->eq(sum, ScriptTableNumberAt(m_pTable, target.top, col), m_pTable, positions,
                  message.c_str());
    }
    return 1;
}

// A script can call the method on an object with another native or none. This check covers that
// and a missing table, which lets getFloatRow use m_pTable without testing it.
int CScriptTable::stub_getFloatRow(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptTable* self = CScriptProxy::getObjectAs<CScriptTable>(cx, obj);
    return self && self->m_pTable ? self->getFloatRow(cx, obj, args) : 1;
}

int CScriptTable::stub_logicRowSum(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptTable* self = CScriptProxy::getObjectAs<CScriptTable>(cx, obj);
    return self && self->m_pTable ? self->logicRowSum(cx, obj, args) : 1;
}

// On an object without a table the comparison is skipped and the script goes on.
int CScriptTable::stub_logicRowSumEq(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptTable* self = CScriptProxy::getObjectAs<CScriptTable>(cx, obj);
    return self && self->m_pTable ? self->logicRowSumEq(cx, obj, args) : 1;
}
