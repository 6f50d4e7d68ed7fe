/*
 * Shows a task and its period to scripts and counts units in the unit tree. A single handler
 * answers the property names and fetches the task, period and currency from the owning object at
 * each read, so those pointers must stay valid while scripts can reach the object. The method
 * unitcount looks up the node for a key and passes it to a recursive walk, which sorts children by
 * their report type and uses the kind to decide what to count and how deep to go.
 */
#include "report/script/ScriptObjectTask.h"

#include <set>
#include <string>

#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "script/ScriptProxy.h"

namespace {

const ScriptFunctionDef kTaskMethods[] = {
    {"unitcount", CScriptObjectTask::stub_unitCount, 1},
    {nullptr, nullptr, 0},
};

const char* const kTaskProperties[] = {"id", "name", "year", "month", "day", "currencyunit"};

class CScriptPropTask : public CScriptProp {
public:
    explicit CScriptPropTask(CScriptObjectTask* owner) : m_pOwner(owner) {}

    int getProperty(JSContext*, JSObject*, const ScriptId& id, ScriptSlot vp) override
    {
        const std::string& name = id.GetName();
        DfFhTaskInfo* task = m_pOwner->getTaskInfo();
        CTaskTime* time = m_pOwner->getTaskTime();
        // Without a task, "id" and "name" succeed and leave the slot as it was; 0 is returned only
        // when storing the string fails.
        if (name == "id")
            return !task || vp.SetString(task->getTaskID()) ? 1 : 0;
        if (name == "name")
            return !task || vp.SetString(task->getName()) ? 1 : 0;
        if (name == "year")
            vp.SetInt(time ? time->getYear() : 0);
        else if (name == "month")
            vp.SetInt(time ? time->getMonth() : 0);
        else if (name == "day")
            vp.SetInt(time ? time->getDay() : 0);
        else if (name == "currencyunit" && m_pOwner->getCurrencyUnit())
            return vp.SetString(CurrencyText(m_pOwner->getCurrencyUnit()->GetDisplayUnit())) ? 1 : 0;
        return 1;
    }

    // Accepted and ignored: the properties read what the task says.
    int setProperty(JSContext*, JSObject*, const ScriptId&, ScriptSlot) override { return 1; }

private:
    static const char* CurrencyText(int unit)
    {
        switch (unit) {
        case 1:
            return "元";
        case 1000:
            return "千元";
        case 100000000:
            return "亿元";
        // Any other unit shows as 万元, not just 10000.
        default:
            return "万元";
        }
    }

    CScriptObjectTask* m_pOwner;
};

// The walk of GetUnitCount; a node met again (a tree whose parent links
// loop) counts nothing more.
int TaskUnitCount(ITreeNodeBuilder::Node* node, int kind, IUnitManager* units,
                  std::set<ITreeNodeBuilder::Node*>& seen)
{
    // The insert fails for a node already visited, which ends the recursion on a looping tree.
    if (!node || kind < 0 || !units || !seen.insert(node).second)
        return 0;
    // Codes are compared without their last character. With a key length of 4, node "1209" and
    // child "1200" share "120", so the child is the node's own unit, while "1310" is another one.
    // A key length of 1 or less leaves an empty prefix, and every child then counts as own.
    const int length = units->GetKeyLen() - 1;
    const std::size_t prefix = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::string code = node->code.substr(0, prefix);
    int count = 0;
    for (ITreeNodeBuilder::Node* child : node->children) {
        if (!child)
            continue;
        const std::string type = units->GetUnitReportType(child->code.c_str());
        if (type == "0") {
            const bool own = child->code.substr(0, prefix) == code;
            if (kind == 0 || (kind == 1 && own) || (kind == 2 && !own))
                ++count;
        } else if (type == "9") {
            // Kind 2 counts a summary child as one member and does not enter it. Kind 0 enters it
            // without counting it. Kind 3 takes the kind 2 members of each summary child, and kind
            // 4 goes one level deeper still. Kind 1 ignores summary children.
            if (kind == 2)
                ++count;
            else if (kind == 0)
                count += TaskUnitCount(child, 0, units, seen);
            else if (kind >= 3)
                count += TaskUnitCount(child, kind - 1, units, seen);
        }
    }
    return count;
}

}  // namespace

CScriptObjectTask::CScriptObjectTask(DfFhTaskInfo* task, CTaskTime* period, ICurrencyUnit* currency,
                                     IUnitManager* units, IUnitTreeBuilder* tree)
    : m_pTask(task), m_pTime(period), m_pCurrency(currency), m_pUnitManager(units), m_pTree(tree)
{
    auto* handler = new CScriptPropTask(this);
    for (const char* name : kTaskProperties)
        addProperty(name, handler);
}

CScriptObjectTask::~CScriptObjectTask() = default;

// Catches writes to the task's own names before the base class sees them, so a script's assignment
// succeeds without effect; other names are handled by the base.
int CScriptObjectTask::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    for (const char* name : kTaskProperties)
        if (id.GetName() == name)
            return 1;
    return CScriptObject::setProperty(cx, obj, id, vp);
}

bool CScriptObjectTask::declareMethods(JSContext* cx, JSObject* obj)
{
    return DefineFunctions(cx, obj, kTaskMethods);
}

int CScriptObjectTask::stub_unitCount(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptObjectTask* self = CScriptProxy::getObjectAs<CScriptObjectTask>(cx, obj);
    return self ? self->unitCount(cx, obj, args) : 1;
}

int CScriptObjectTask::unitCount(JSContext*, JSObject*, ScriptArgs& args)
{
    // Set first, so that the early return for a missing or non-string key, or for a missing tree
    // or unit manager, still yields 0.
    args.Result().SetInt(0);
    if (args.Count() == 0 || !args[0].IsString() || !m_pUnitManager || !m_pTree)
        return 1;
    // The kind is optional: left out or undefined, it stays 0.
    int kind = 0;
    if (args.Count() > 1 && !args[1].IsUndefined() && !args[1].ToInt32(kind))
        return 0;  // the conversion raised a script error
    const std::string key = args[0].ToString();
    args.Result().SetInt(GetUnitCount(m_pTree->GetNode(key.c_str()), kind, m_pUnitManager));
    return 1;
}

int CScriptObjectTask::GetUnitCount(ITreeNodeBuilder::Node* node, int kind, IUnitManager* units)
{
    // A fresh set for each count, since nodes visited by an earlier call must count again.
    std::set<ITreeNodeBuilder::Node*> seen;
    return TaskUnitCount(node, kind, units, seen);
}
