/*
 * Handles formula sets stored as CNewTaskScript files, while the list of names, the name check and
 * the file replacement come from the local manager. Loading and saving go through
 * loadFormulaSet_new and the saveFormulaSet overload for CNewTaskScript; the two overrides for the
 * first format refuse with a message. Overriding WriteEmptySet makes the inherited addFormulaSet
 * create its files in this format.
 */
#include "report/formulaset/FormulaSetManagerNew.h"

#include <ostream>

#include "platform/ui/MessageSink.h"
#include "report/formulaset/NewTaskScript.h"
#include "table/xml/TaskScript.h"

namespace {

constexpr const char* kWrongFormat = "公式方案非法调用";

}  // namespace

CFormulaSetManagerNew::CFormulaSetManagerNew() = default;
CFormulaSetManagerNew::~CFormulaSetManagerNew() = default;

std::unique_ptr<CTaskScript> CFormulaSetManagerNew::loadFormulaSet(std::string)
{
    SetLastError(kWrongFormat);
    MessageBox(kWrongFormat);
    return nullptr;
}

bool CFormulaSetManagerNew::saveFormulaSet(std::string, CTaskScript*)
{
    SetLastError(kWrongFormat);
    MessageBox(kWrongFormat);
    return false;
}

std::unique_ptr<CNewTaskScript> CFormulaSetManagerNew::loadFormulaSet_new(std::string name)
{
    if (!IsValidFormulaSetName(name)) {
        SetLastError("公式方案名称不合法!");
        return nullptr;
    }
    auto suite = std::make_unique<CNewTaskScript>();
    if (SetFileExists(name) && !suite->loadXml(SetFilePath(name).c_str())) {
        // An empty suite would let the next save write over the file.
        SetLastError(suite->GetLastError());
        return nullptr;
    }
    // The requested name replaces whatever name the file carried.
    suite->setName(name.c_str());
    SetLastError(std::string());
    return suite;
}

bool CFormulaSetManagerNew::saveFormulaSet(std::string name, CNewTaskScript* suite)
{
    if (!CheckName(name))
        return false;
    if (!suite)
        return false;
    std::string reason;
    const bool ok = WriteSetFile(name, [&](std::ostream& out) {
        const bool written = suite->WriteXml(out);
        // The suite's own reason is more exact than the general text from WriteSetFile, so it
        // replaces that text below when it is not empty.
        reason = suite->GetLastError();
        return written;
    });
    if (!ok && !reason.empty())
        SetLastError(reason);
    return ok;
}

bool CFormulaSetManagerNew::WriteEmptySet(const std::string& name)
{
    CNewTaskScript suite;
    suite.setName(name.c_str());
    // WriteXml rather than saveXml, because WriteSetFile already shows a message on failure and
    // saveXml would show a second one.
    return WriteSetFile(name, [&](std::ostream& out) { return suite.WriteXml(out); });
}
