#pragma once

// The script object "task": the task's and the period's properties, read
// only (writes are accepted and change nothing), and unitcount(key, kind),
// the number of units below a node of the unit tree:
//
//   kind 0   every unit of report type "0" below the node, at any depth
//   kind 1   the node's own unit of type "0" (the child that shares the
//            node's code, the key without its last character)
//   kind 2   the node's direct members: other units of type "0" and
//            summary children (type "9")
//   kind k   (k >= 3) kind k - 1 of each summary child
//
//   id, name             the task's ID and name
//   year, month, day     the period's fields, 0 without a period
//   currencyunit         the display money unit: "元", "千元", "亿元" or "万元"

#include "report/ReportExport.h"
#include "report/model/CurrencyConfiguration.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "script/ScriptObject.h"

class CTaskTime;
class DfFhTaskInfo;
class IUnitManager;

class REPORT_API CScriptObjectTask : public CScriptObject {
public:
    // None is owned; any may be null.
    CScriptObjectTask(DfFhTaskInfo* task, CTaskTime* period, ICurrencyUnit* currency, IUnitManager* units,
                      IUnitTreeBuilder* tree);
    ~CScriptObjectTask() override;

    static const char* getID() { return "task"; }

    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    bool declareMethods(JSContext* cx, JSObject* obj) override;

    virtual int unitCount(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_unitCount(JSContext* cx, JSObject* obj, ScriptArgs& args);

    // 0 for a null node or a negative kind.
    static int GetUnitCount(ITreeNodeBuilder::Node* node, int kind, IUnitManager* units);

    DfFhTaskInfo* getTaskInfo() const { return m_pTask; }
    CTaskTime* getTaskTime() const { return m_pTime; }
    ICurrencyUnit* getCurrencyUnit() const { return m_pCurrency; }

private:
    DfFhTaskInfo* m_pTask;
    CTaskTime* m_pTime;
    ICurrencyUnit* m_pCurrency;
    IUnitManager* m_pUnitManager;
    IUnitTreeBuilder* m_pTree;
};
