#include "reportengine/JsReportEngine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "reportengine/FillText.h"
#include "reportengine/FixedText.h"
#include "reportengine/JsReportTemplate.h"
#include "reportengine/ProgressCallback.h"
#include "reportengine/RecordCells.h"
#include "reportengine/ReportDataSource.h"
#include "reportengine/ReportResult.h"
#include "reportengine/ReportTemplate.h"
#include "script/JSScriptRuntime.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProxy.h"
#include "script/ScriptTable.h"
#include "script/ScriptValue.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// The integer a number is read as ("%d"), when it is one: a whole number
// from -2^30 to 2^30-1, not -0, as the old engine held its integers.
bool FillWholeNumber(double d, int& out)
{
    // The range first (NaN and the infinities fail it): inside it the
    // integer part converts exactly, and the number is whole when it is its
    // own integer part, told without a call to floor (every number cell of
    // a fill asks).
    if (!(d >= -1073741824.0 && d <= 1073741823.0))
        return false;
    const int whole = static_cast<int>(d);
    if (static_cast<double>(whole) != d)
        return false;
    if (d == 0.0 && std::signbit(d))
        return false;
    out = whole;
    return true;
}

// The caller's string made the text, which lies in a buffer of ours: an
// append to the emptied string reuses its room without the overlap checks
// of a general replace (a number's text is written once per cell read).
void FillAssign(std::string& text, std::string_view from)
{
    text.clear();
    text.append(from.data(), from.size());
}

bool FillNumberAsInt(const CScriptValue& value, int& out)
{
    if (value.IsInt()) {
        const int n = value.GetInt();
        if (n < -(1 << 30) || n > (1 << 30) - 1)
            return false;
        out = n;
        return true;
    }
    return FillWholeNumber(value.GetNumber(), out);
}

// A cell a record of its design table evaluates, in the order of the fill
// type: its position, its compiled script and whether an empty value ends
// its row (fill 2) or column (fill 1) in the record.
struct FillCell {
    int row;
    int col;
    int outer;  // the row (the column for fill type 1) the cell is in
    CompiledScript* script;
    bool endsLineWhenEmpty;
    ReportDirectField* direct = nullptr;  // the source reads the value itself
};

// One design table during a fill: its accumulator, its record table and the
// cells each record evaluates, found once for all records.
struct FillTableState {
    const CTable* design;
    std::unique_ptr<ReportResult> result;
    std::unique_ptr<CTable> record;
    std::vector<FillCell> cells;
    std::vector<std::unique_ptr<ReportDirectField>> directs;
    // The record's cells of `cells`, found on the first record stored in
    // place: nothing but the fill writes the record table, and it only
    // sets texts, so its cells stay where they are.
    std::vector<CCell*> targets;
    // Their places among the cells the result's reader of the record keeps
    // (RecordCells::SlotOf), found with the targets.
    std::vector<std::size_t> slots;
    // The design's condition, compiled once before the records (null: none).
    CompiledScript* condition = nullptr;
};

// The stored cells of the design, the outer loop over columns for fill type
// 1 and over rows otherwise.
std::vector<FillCell> FillCellsOf(const CTable* design, const JsReportTemplate& compiled, int fillType)
{
    std::vector<FillCell> cells;
    const bool byColumns = fillType == 1;
    const int outerCount = byColumns ? design->GetColumnCount() : design->GetRowCount();
    for (int outer = 0; outer < outerCount; ++outer) {
        const int innerCount = byColumns ? design->GetRowCount() : design->GetColumnCount();
        for (int inner = 0; inner < innerCount; ++inner) {
            const int row = byColumns ? inner : outer;
            const int col = byColumns ? outer : inner;
            const CCell* cell = design->GetCellPtr(row, col);
            if (!cell || !cell->IsEffective() || !cell->IsStore())
                continue;
            cells.push_back({row, col, outer, compiled.GetCellScript(design, cell),
                             fillType != 0 && ReportEngine::GetCellFill(cell) == fillType, nullptr});
        }
    }
    return cells;
}

// The cells of one record of a design table, added to its result. Stored in
// place, each cell's text is handed to the result's reader of the record as
// it is written, with the number a direct field read on the way.
void FillRecordTable(CScriptEngine* engine, FillTableState& state)
{
    CTable* record = state.record.get();
    const std::vector<FillCell>& cells = state.cells;
    // The record table is a plain CTable: its evaluated cells are written
    // and cleared in place when its values are its cells' texts (what
    // SetCellValue and ClearDataArea do to its unmerged data cells).
    const bool inPlace = FillStoresInPlace(record);
    RecordCells* reader = inPlace ? &state.result->BeginRecord(record) : nullptr;
    if (!inPlace) {
        record->ClearDataArea();
    } else if (state.targets.size() != cells.size()) {
        state.targets.clear();
        state.slots.clear();
        for (const FillCell& cell : cells) {
            state.targets.push_back(&record->GetCell(cell.row, cell.col));
            state.slots.push_back(reader->SlotOf(cell.row, cell.col));
        }
    }
    // Stored in place, a value is read and trimmed where its cell keeps its
    // text (nothing else reads the record table meanwhile), or where its
    // direct field read it: the reader of the record takes it there, and
    // the cell is left empty.
    std::string scratch;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const FillCell& cell = cells[i];
        if (!inPlace)
            scratch.clear();
        std::string& room = inPlace ? state.targets[i]->EmptiedText() : scratch;
        std::string_view text;
        double number = 0;
        bool numbered = false;
        if (!cell.direct || !cell.direct->ReadView(room, text, number, numbered)) {
            room = JsReportEngine::EvalScript(engine, cell.script);
            text = room;
        }
        // An empty key ends its row (fill 2) or column (fill 1) in this
        // record.
        if (cell.endsLineWhenEmpty && text.empty()) {
            for (; i < cells.size() && cells[i].outer == cell.outer; ++i)
                if (inPlace)
                    state.targets[i]->SetText(std::string());
            --i;
            continue;
        }
        if (inPlace) {
            // Trimmed where it lies, in the cell when the cell holds it.
            text = FillTrimmedRight(text);
            if (text.data() == room.data())
                room.resize(text.size());
            // A cell the reader does not keep is read from the record.
            if (!reader->NoteText(state.slots[i], text, numbered ? &number : nullptr) && text.data() != room.data())
                room.assign(text);
        } else {
            if (text.data() != room.data())
                room.assign(text);
            record->SetCellValue(cell.row, cell.col, room.c_str());
        }
    }
    if (inPlace)
        state.result->AppendRecord();
    else
        state.result->AppendValue(record);
}

// The cells whose values the source reads itself, asked for every cell
// with a script.
void FillDirectFields(ReportDataSource* source, FillTableState& state)
{
    for (FillCell& cell : state.cells) {
        if (!cell.script)
            continue;
        std::unique_ptr<ReportDirectField> field =
            source->GetDirectField(state.design, JsReportTemplate::CellScriptText(state.design, cell.row, cell.col));
        if (!field)
            continue;
        cell.direct = field.get();
        state.directs.push_back(std::move(field));
    }
}

}  // namespace

JsReportEngine::JsReportEngine(CScriptEngine* engine) : m_pScriptEngine(engine) {}
JsReportEngine::JsReportEngine(const JsReportEngine& other) = default;
JsReportEngine& JsReportEngine::operator=(const JsReportEngine& other) = default;
JsReportEngine::~JsReportEngine() = default;

std::vector<CTable*> JsReportEngine::FillReport(ReportTemplate* reportTemplate, ReportDataSource* source)
{
    m_strLastError.clear();
    if (!reportTemplate || !source)
        return {};
    std::vector<const CTable*> designs;
    reportTemplate->GetTemplates(designs);
    ProgressCallback* progress = m_pProgressCallback;
    if (progress) {
        progress->SetRange(source->GetRecordCount() + static_cast<int>(designs.size()) + 2);
        progress->SetMessage("初始化...");
    }

    std::vector<FillTableState> states;
    states.reserve(designs.size());
    for (const CTable* design : designs) {
        FillTableState state{design, nullptr, nullptr, {}, {}, {}, {}, nullptr};
        if (design) {
            state.result = std::make_unique<ReportResult>(design, GetFillType(design));
            state.record = std::make_unique<CTable>(design->GetStyleManager(), "A", "");
            state.record->Copy(design);
            state.record->ClearDataArea();
        }
        states.push_back(std::move(state));
    }

    auto compiled = std::make_unique<JsReportTemplate>(reportTemplate);
    compiled->CompileReportScripts(m_pScriptEngine);
    for (FillTableState& state : states)
        if (state.result) {
            state.cells = FillCellsOf(state.design, *compiled, state.result->GetFillType());
            state.condition = compiled->GetTemplateCondition(state.design);
        }
    if (progress) {
        progress->StepIt();
        progress->SetMessage("生成报表...");
    }

    CompiledScript* common = compiled->GetCommonScript();
    // A common script runs before each record's cell scripts and may bind
    // other objects to the names they read: only without one may the source
    // read plain values for them.
    if (!common)
        for (FillTableState& state : states)
            if (state.result)
                FillDirectFields(source, state);
    auto records = [&] {
        while (source->Next()) {
            if (progress)
                progress->StepIt();
            // A failing common script is reported by the engine; the fill goes on.
            if (common && m_pScriptEngine)
                static_cast<void>(m_pScriptEngine->Execute(common, nullptr));
            for (FillTableState& state : states) {
                if (!state.result)
                    continue;
                if (!EvalLogicExpr(m_pScriptEngine, state.condition))
                    continue;
                FillRecordTable(m_pScriptEngine, state);
            }
        }
    };
    // The records' scripts run as one batch of the engine.
    if (m_pScriptEngine)
        m_pScriptEngine->RunBatch(records);
    else
        records();
    for (FillTableState& state : states)
        state.record.reset();

    if (progress)
        progress->SetMessage("生成结果表...");
    // Owned here until they are handed out, so that an exception leaks none.
    std::vector<std::unique_ptr<CTable>> owned;
    for (FillTableState& state : states) {
        owned.emplace_back(state.result ? state.result->CreateResultTable() : nullptr);
        state.result.reset();
        if (progress)
            progress->StepIt();
    }
    std::vector<CTable*> results;
    for (const auto& table : owned)
        results.push_back(table.get());

    if (progress)
        progress->SetMessage("运行计算公式...");
    RunCalcScripts(results, compiled.get(), designs);
    if (progress)
        progress->StepIt();

    for (auto& table : owned)
        table.release();
    return results;
}

void JsReportEngine::RunCalcScripts(const std::vector<CTable*>& results, JsReportTemplate* compiled,
                                    std::vector<const CTable*> designs)
{
    if (!compiled)
        return;
    // Without a calculation script there is nothing to run: no engine.
    if (const ReportTemplate* source = compiled->GetReportTemplate()) {
        auto blank = [](const char* text) { return !text || !*text; };
        if (blank(source->GetCommonCalcScript())
            && std::all_of(designs.begin(), designs.end(),
                [&](const CTable* design) { return blank(source->GetTemplateCalcScript(design)); }))
            return;
    }
    CScriptEngine engine;
    if (!engine.Init(JSScriptRuntime::GetInstance()->GetJSRuntime()))
        return;
    for (CTable* table : results) {
        if (!table)
            continue;
        auto object = std::make_unique<CScriptTable>(table);
        const std::string id = object->getID();
        JSObject* obj = object->newJSObject(engine.GetContext(), engine.GetGlobalJsObject(), id.c_str());
        if (obj)
            CScriptProxy::pushObject(engine.GetContext(), obj, object.release());
    }
    compiled->CompileCalcScripts(&engine);
    if (CompiledScript* common = compiled->GetCommonCalcScript())
        static_cast<void>(engine.Execute(common, nullptr));
    for (const CTable* design : designs)
        if (CompiledScript* calc = compiled->GetTemplateCalcScript(design))
            static_cast<void>(engine.Execute(calc, nullptr));
}

std::string JsReportEngine::EvalScript(CScriptEngine* engine, CompiledScript* script)
{
    if (!engine || !script)
        return {};
    CScriptValue value;
    if (!engine->Eval(script, &value))
        return {};
    if (value.IsNumber())
        return NumberText(value.GetNumber());
    if (value.IsString())
        return value.ToString();
    return {};
}

std::string JsReportEngine::NumberText(double number)
{
    std::string text;
    NumberText(number, text);
    return text;
}

void JsReportEngine::NumberText(double number, std::string& text)
{
    char buffer[kFixedTextRoom];
    // An integer value passes FillNumberAsInt exactly when its double
    // passes FillWholeNumber: its "%d" text.
    int n = 0;
    if (FillWholeNumber(number, n)) {
        const std::to_chars_result end = std::to_chars(buffer, buffer + kFixedTextRoom, n);
        FillAssign(text, std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
        return;
    }
    FillAssign(text, FixedText(number, buffer));
}

int JsReportEngine::EvalLogicExpr(CScriptEngine* engine, CompiledScript* script)
{
    if (!script)
        return 1;
    if (!engine)
        return 0;
    CScriptValue value;
    if (!engine->Eval(script, &value))
        return 0;
    if (value.IsBool())
        return value.GetBool() ? 1 : 0;
    int n = 0;
    if (value.IsNumber() && FillNumberAsInt(value, n))
        return n;
    return 1;
}
