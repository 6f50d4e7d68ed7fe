#pragma once

// A report template compiled into a script engine: the common script, one
// condition per design table and one script per effective, stored cell of
// each design table (CompileReportScripts, against the fill's engine), and
// the calculation scripts (CompileCalcScripts, against the engine of the
// calculation phase).
//
// Every text passes CScriptEngine::PredealScript before it is compiled, so
// names are case-insensitive. A text that does not compile is reported by
// the engine's error reporter and leaves its script missing: a missing
// common or calculation script is skipped by the fill, a null condition
// counts as true and a cell without a script yields the empty text.
//
// Lifetime: the compiled scripts belong to the engine that compiled them and
// die with it; this object only refers to them, never destroys one, and is
// valid for queries only while that engine lives. It lives inside one fill,
// over a template that outlives it, and is not copied. Both compile
// operations may run again; each first drops what its previous run stored.

#include <map>
#include <memory>
#include <string>

#include "reportengine/OndrasseExport.h"

class CCell;
class CScriptEngine;
class CTable;
class CompiledScript;
class ReportTemplate;

class ONDRASSE_API JsReportTemplate {
public:
    explicit JsReportTemplate(ReportTemplate* source);
    JsReportTemplate(const JsReportTemplate&) = delete;
    JsReportTemplate& operator=(const JsReportTemplate&) = delete;
    virtual ~JsReportTemplate();

    // The common script, the conditions and the cell scripts. A null engine
    // compiles nothing (what an earlier run stored is dropped all the same).
    virtual void CompileReportScripts(CScriptEngine* engine);
    // The common calculation script and the calculation scripts, each
    // table's text wrapped as "with(<table ID in lower case>){\n" text "\n}".
    virtual void CompileCalcScripts(CScriptEngine* engine);

    // The compiled script, or null.
    virtual CompiledScript* GetCommonScript() const;
    virtual CompiledScript* GetTemplateCondition(const CTable* table) const;
    virtual CompiledScript* GetCellScript(const CTable* table, const CCell* cell) const;
    virtual CompiledScript* GetCommonCalcScript() const;
    virtual CompiledScript* GetTemplateCalcScript(const CTable* table) const;

    ReportTemplate* GetReportTemplate() const { return m_pTemplate; }

    // The text a data cell's script is compiled from: its value without
    // leading blanks, predealt; empty for a blank value (no script).
    static std::string CellScriptText(const CTable* table, int row, int col);

protected:
    // Frees every inner cell map and empties the cell-script map.
    void FreeCellScripts();

private:
    using CellScripts = std::map<const CCell*, CompiledScript*>;

    ReportTemplate* m_pTemplate;
    CompiledScript* m_pCommonScript = nullptr;
    std::map<const CTable*, CompiledScript*> m_conditions;
    std::map<const CTable*, std::unique_ptr<CellScripts>> m_cellScripts;
    CompiledScript* m_pCommonCalcScript = nullptr;
    std::map<const CTable*, CompiledScript*> m_calcScripts;
};
