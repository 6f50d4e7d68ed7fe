#pragma once

// The report engine over the JavaScript script binding. FillReport walks the
// record source once; for every record it runs the template's common
// script, then, for each design table whose condition holds, the scripts of
// the table's data cells, writes their texts into a record table (a copy of
// the design with its data area cleared) and hands that to the table's
// ReportResult. Then it builds one result table per design table and runs
// the calculation scripts over them in an engine of its own.
//
// The script engine given to the constructor is the caller's: it has
// registered there the script objects through which cell scripts and
// conditions read the current record; it must stay alive and initialised
// while the engine fills, and the scripts a fill compiles stay in it.
//
// Progress (when a callback is set): SetRange with the record count + the
// number of design tables + 2; "初始化...", a step after compilation,
// "生成报表...", a step per record, "生成结果表...", a step per result table,
// "运行计算公式..." and a step after the calculation scripts. Without a
// callback the record count is never asked for. The fill never cancels.
//
// Failures of scripts are reported by the script engine's error reporter;
// the fill goes on. The result tables are new and belong to the caller.

#include <string>
#include <vector>

#include "reportengine/OndrasseExport.h"
#include "reportengine/ReportEngine.h"

class CScriptEngine;
class CTable;
class CompiledScript;
class JsReportTemplate;
class ReportDataSource;
class ReportTemplate;

class ONDRASSE_API JsReportEngine : public ReportEngine {
public:
    explicit JsReportEngine(CScriptEngine* engine);
    JsReportEngine(const JsReportEngine& other);
    JsReportEngine& operator=(const JsReportEngine& other);
    ~JsReportEngine() override;

    // One result table per design table, in the template's order. Null
    // arguments give no tables.
    [[nodiscard]] virtual std::vector<CTable*> FillReport(ReportTemplate* reportTemplate, ReportDataSource* source);

    // The text of a script's value: "" without a script or when it fails; a
    // whole number from -2^30 to 2^30-1 (not -0) as "%d", any other number
    // as "%f"; a string's text; "" for booleans, null, undefined and objects.
    static std::string EvalScript(CScriptEngine* engine, CompiledScript* script);
    // The text EvalScript gives for a script whose value is that number.
    static std::string NumberText(double number);
    // The same text into `text`, in its own storage (a fill writes one for
    // every number it reads).
    static void NumberText(double number, std::string& text);
    // The verdict of a condition: 1 without a script; 0 when it fails; a
    // boolean's truth; a number read as "%d" above as that integer; 1 for
    // everything else (other numbers, strings, null, undefined, objects).
    static int EvalLogicExpr(CScriptEngine* engine, CompiledScript* script);

protected:
    // Runs the calculation scripts over the result tables in a new engine
    // that sees each result table under its lower-case ID.
    virtual void RunCalcScripts(const std::vector<CTable*>& results, JsReportTemplate* compiled,
                                std::vector<const CTable*> designs);

private:
    CScriptEngine* m_pScriptEngine;  // not owned
};
