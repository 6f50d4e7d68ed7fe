#pragma once

// The script object "audit": audit scripts call its checks, and every check
// that fails records a message (an error, or a warning for the "w" forms)
// with the cells named after it, until the caller takes them out with
// getAuditResult.
//
//   lt, le, eq, gt, ge, ne (a, b, message, cells...)   two-value checks;
//       le, ge and eq allow the tolerance "deltaeq" (0.001 at first), ne
//       fails when the difference is below it; a NaN passes eq and ne and
//       fails the others
//   a (condition, message, cells...)   fails when the condition is false
//   error, e (message, cells...)       always records
//   wlt ... wne, wa, warning, w        the same, recording warnings
//   deltaeq                            the tolerance, read and write
//
// Without a message text (a missing or non-string message argument) a
// failing check records nothing. Cells are cell objects (CScriptCell), or
// a float-row object (CScriptFloatRow) followed by a logical column
// number, given as further arguments or inside arrays; anything else is
// skipped, as are cells that lie outside their table.
//
// Register it as the global property "audit"; the engine deletes it with
// its context, so take the result out before clearing the engine.

#include <vector>

#include "platform/types/Geometry.h"
#include "script/AmbrelithExport.h"
#include "script/AuditResult.h"
#include "script/ScriptObject.h"

class CTable;

class AMBRELITH_API CScriptAudit : public CScriptObject {
public:
    CScriptAudit();
    ~CScriptAudit() override;

    // Everything collected so far, in a new result the caller owns (its
    // table identifier empty); the audit object starts empty again.
    [[nodiscard]] CAuditResult* getAuditResult();

    double GetDeltaEq() const { return m_dDeltaEq; }

    // Records an error with the message and the cells at the grid
    // positions (x column, y row) of the table, in order, when a and b
    // differ by more than the tolerance.
    void eq(double a, double b, CTable* table, const std::vector<CPoint>& positions,
            const char* message);

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    bool declareProperties(JSContext* cx, JSObject* obj) override;
    bool declareMethods(JSContext* cx, JSObject* obj) override;

    virtual int lt(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int le(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int eq(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int gt(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int ge(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int ne(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int a(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int error(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int wlt(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int wle(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int weq(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int wgt(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int wge(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int wne(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int wa(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int warning(JSContext* cx, JSObject* obj, ScriptArgs& args);

protected:
    enum class Compare { Lt, Le, Eq, Gt, Ge, Ne };

    // The message of the arguments from `first` on (the message text, then
    // the cells), or null when there is no message text. False when
    // reading an argument raised a script error.
    bool getAuditInfo(JSContext* cx, const ScriptArgs& args, unsigned first,
                      std::unique_ptr<CAuditResult::AuditInfo>& info);

private:
    int Check(JSContext* cx, const ScriptArgs& args, Compare compare, bool asWarning);
    int Condition(JSContext* cx, const ScriptArgs& args, bool asWarning);
    int Always(JSContext* cx, const ScriptArgs& args, bool asWarning);
    void Record(std::unique_ptr<CAuditResult::AuditInfo> info, bool asWarning);

    CAuditResult m_result;
    double m_dDeltaEq = 0.001;
};
