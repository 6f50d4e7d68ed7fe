/*
 * Makes aggregate units for the schema's nodes, tests the reporting units against the nodes'
 * script conditions, and sums the admitted units for each node. The stages of Sum depend on their
 * order: units are created parents first, conditions are compiled, each reporting unit is loaded
 * and tested, and summing starts only when the testing is complete. The code made of a node's id
 * and "H" links the stages as the key of the script and member maps. Cancelling before or during
 * the tests means nothing is summed.
 */
#include "client/document/SelSumSchemaSum.h"

#include <list>
#include <set>
#include <vector>

#include "client/document/SchemaCondition.h"
#include "client/document/SelSumSchema.h"
#include "platform/ui/MessageSink.h"
#include "report/factory/ScriptDataSource.h"
#include "report/ui/ProgressCallbackDialog.h"
#include "report/ui/ProgressDlg.h"
#include "report/unit/IUnitManager.h"
#include "report/unit/IUnitSum.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"

namespace {

using SchemaNode = CSelSumSchema::SelSumNode;

// The node is borrowed from the schema, which must outlive the list. A root has an empty
// parentCode.
struct SchemaRunNode {
    const SchemaNode* node;
    std::string parentCode;
};

// The nodes depth first, each before its children, with their parents'
// codes; an explicit stack keeps a deep schema off the call stack.
std::vector<SchemaRunNode> SchemaRunOrder(const std::list<SchemaNode*>& roots)
{
    std::vector<SchemaRunNode> order;
    std::vector<SchemaRunNode> pending;
    // Pushed in reverse because the last one in is taken first: roots A and B, with A1 under A,
    // come out as A, A1, B.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        pending.push_back({*it, std::string()});
    while (!pending.empty()) {
        SchemaRunNode next = pending.back();
        pending.pop_back();
        order.push_back(next);
        const std::string code = next.node->id + "H";
        for (auto it = next.node->children.rbegin(); it != next.node->children.rend(); ++it)
            pending.push_back({*it, code});
    }
    return order;
}

// Runs a compiled condition; true only for a value that counts as true.
bool SchemaConditionHolds(CScriptEngine& engine, CompiledScript* script)
{
    CScriptValue value;
    return engine.Execute(script, &value) && IsSchemaConditionTrue(value);
}

}  // namespace

void CSelSumSchemaSum::Sum()
{
    if (!m_pSchema || !m_pUnitManager || !m_pUnitSum || !m_pDataSource || !m_pEngine)
        return;
    Report::ProgressCallbackDialog progress("");
    Report::CProgressDlg* dialog = progress.GetDialog();
    dialog->SetRange(0, m_pUnitManager->GetUnitCount() + 1);
    dialog->SetStep(1);
    dialog->SetPos(1);
    dialog->SetStatus("创建汇总单位...");

    const std::vector<SchemaRunNode> order = SchemaRunOrder(m_pSchema->GetNodes());
    std::set<std::string> nodeCodes;
    std::set<std::string> refused;
    std::string refusedText;
    for (const SchemaRunNode& entry : order) {
        const std::string code = entry.node->id + "H";
        // Recorded before the unit is tried, so that even a refused code is not tested as a
        // reporting unit later.
        nodeCodes.insert(code);
        // A child of a parent that could not be added keeps the parent code
        // the schema gives, so that it hangs under the parent once that unit
        // is made.
        const bool exists = m_pUnitManager->IsUnitExisted(code.c_str()) || m_pUnitManager->AddUnit(code.c_str());
        if (!exists) {
            // The insert result keeps a code that occurs twice from being listed twice in the
            // message.
            if (refused.insert(code).second)
                refusedText += "\n" + code;
            continue;
        }
        (void)m_pUnitManager->SetUnitName(code.c_str(), entry.node->name.c_str());
        (void)m_pUnitManager->SetParentUnit(code.c_str(), entry.parentCode.c_str());
    }
    if (!refused.empty())
        (void)MessageBox("下列汇总单位不能增加，不参加汇总:" + refusedText);
    dialog->StepIt();
    if (dialog->CheckCancelButton())
        return;

    std::map<std::string, std::string> texts;
    for (const SchemaRunNode& entry : order) {
        const std::string code = entry.node->id + "H";
        if (!refused.count(code))
            texts.emplace(code, m_pSchema->GetScript() + "\n" + entry.node->logicExpr);
    }
    CompiledScript* global = nullptr;
    const std::string globalText = m_pSchema->GetGlobalConditionScript();
    global = m_pEngine->Compile(globalText.c_str(), "", 0);
    std::map<std::string, CompiledScript*> scripts;
    for (const auto& [code, text] : texts) {
        const std::string prepared = CScriptEngine::PredealScript(text);
        CompiledScript* script = m_pEngine->Compile(prepared.c_str(), "", 0);
        // A condition that doesn't compile stays in the map as null; the test loop skips it and
        // the other nodes are still summed.
        if (!script)
            (void)MessageBox(code + "公式错：\n" + prepared);
        scripts[code] = script;
    }

    std::map<std::string, std::list<std::string>> members;
    std::vector<std::string> units;
    m_pUnitManager->GetAllUnits(units);
    bool cancelled = false;
    for (const std::string& unit : units) {
        dialog->SetStatus(("单位--> " + unit).c_str());
        if (!nodeCodes.count(unit) && m_pDataSource->LoadUnit(unit.c_str())) {
            bool admitted = true;
            if (global) {
                CScriptValue value;
                // Looser than a node's condition: only a failed run or the boolean false rejects
                // the unit. A result of 0 passes here, while SchemaConditionHolds would refuse it.
                admitted = m_pEngine->Execute(global, &value) && !(value.IsBool() && !value.GetBool());
            }
            // The loop doesn't stop at the first match, so one unit can be a member of several
            // nodes.
            for (auto it = scripts.begin(); admitted && it != scripts.end(); ++it)
                if (it->second && SchemaConditionHolds(*m_pEngine, it->second))
                    members[it->first].push_back(unit);
        }
        dialog->StepIt();
        if (dialog->CheckCancelButton()) {
            cancelled = true;
            break;
        }
    }
    if (!cancelled) {
        // A node that admitted no unit has no entry here and gets no SelSum call. Cancelling now
        // keeps the sums already made.
        for (const auto& [code, list] : members) {
            (void)m_pUnitSum->SelSum(code.c_str(), list, &progress);
            if (dialog->CheckCancelButton())
                break;
        }
    }
    // Reached after a cancel too. The earlier returns come before anything is compiled, so they
    // leave no script behind.
    for (const auto& [code, script] : scripts)
        m_pEngine->DestroyScript(script);
    m_pEngine->DestroyScript(global);
}
