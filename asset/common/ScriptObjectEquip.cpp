/*
 * Gives asset scripts an object with the login data, unit lookups and a switch for read-only
 * cells. A script call enters through a static stub, which finds the C++ object behind the script
 * object and passes the call to the virtual method of the same name. Login and unit data come from
 * application-wide singletons, while setreadonly works on the tables given through SetTable, so
 * these must be set before scripts use it. Handlers return 0 to fail the script call and 1 to let
 * the script go on, even when there was nothing to do.
 */
#include "asset/common/ScriptObjectEquip.h"

#include <cmath>
#include <cstdlib>

#include "asset/common/AppManager.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/UnitManagerForTrans.h"
#include "platform/text/Text.h"
#include "script/ScriptProxy.h"
#include "script/ScriptUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace COMMON {

namespace {

// The row of nulls marks the end of the table.
const ScriptFunctionDef kEquipMethods[] = {
    {"getunitname", CScriptObjectEquip::stub_getunitname, 1},
    {"gettopunit", CScriptObjectEquip::stub_gettopunit, 0},
    {"setreadonly", CScriptObjectEquip::stub_setreadonly, 3},
    {nullptr, nullptr, 0},
};

// Not editable (4) and drawn read-only (8).
constexpr std::uint16_t kReadOnlyMask = 12;

// loginuser and logindate; assignments get the read-only report.
class CScriptPropEquipLogin : public CScriptProp {
public:
    int getProperty(JSContext*, JSObject*, const ScriptId& id, ScriptSlot vp) override
    {
        CEquipCoreEngine* core = CEquipCoreEngine::GetInstance();
        // AddProperties registers this object under two names only, so a name other than loginuser
        // is logindate.
        const std::string value =
            id.GetName() == "loginuser" ? core->GetCurrentLoginUser() : core->GetCurrentLoginDate();
        return vp.SetString(value) ? 1 : 0;
    }
};

std::string AsciiLowerName(std::string text)
{
    // Only A to Z change, whatever the locale; tolower could alter other bytes.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

CScriptObjectEquip::CScriptObjectEquip()
{
    AddProperties();
}

// The base is built afresh instead of copied, and AddProperties gives the copy a login property of
// its own, so the two objects do not share the source's pointer.
CScriptObjectEquip::CScriptObjectEquip(const CScriptObjectEquip& other) : CScriptObject(), m_tables(other.m_tables)
{
    AddProperties();
}

CScriptObjectEquip& CScriptObjectEquip::operator=(const CScriptObjectEquip& other)
{
    // The properties stay as they are: they hold no state and read the core engine at each access.
    m_tables = other.m_tables;
    return *this;
}

CScriptObjectEquip::~CScriptObjectEquip() = default;

void CScriptObjectEquip::AddProperties()
{
    // One object serves both names, since getProperty tells them apart by the id it is given.
    auto* login = new CScriptPropEquipLogin();
    addProperty("loginuser", login);
    addProperty("logindate", login);
}

std::string CScriptObjectEquip::ObjectName()
{
    return AsciiLowerName(CAppManager::GetInstance()->GetString("moduleName"));
}

JSObject* CScriptObjectEquip::declareScriptObject(JSContext* cx, JSObject* parent)
{
    return newJSObject(cx, parent, ObjectName().c_str());
}

int CScriptObjectEquip::getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    return CScriptObject::getProperty(cx, obj, id, vp);
}

int CScriptObjectEquip::setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp)
{
    if (m_props.count(id.GetName()))
        return CScriptObject::setProperty(cx, obj, id, vp);  // reports the read-only name
    // Unknown names fail as well, so a script cannot add members of its own to this object.
    return 0;
}

bool CScriptObjectEquip::declareMethods(JSContext* cx, JSObject* obj)
{
    return DefineFunctions(cx, obj, kEquipMethods);
}

int CScriptObjectEquip::stub_getunitname(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    // With no object of this class behind obj the call does nothing, leaves the result untouched
    // and lets the script go on.
    CScriptObjectEquip* self = CScriptProxy::getObjectAs<CScriptObjectEquip>(cx, obj);
    return self ? self->getunitname(cx, obj, args) : 1;
}

int CScriptObjectEquip::stub_gettopunit(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptObjectEquip* self = CScriptProxy::getObjectAs<CScriptObjectEquip>(cx, obj);
    return self ? self->gettopunit(cx, obj, args) : 1;
}

int CScriptObjectEquip::stub_setreadonly(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptObjectEquip* self = CScriptProxy::getObjectAs<CScriptObjectEquip>(cx, obj);
    return self ? self->setreadonly(cx, obj, args) : 1;
}

int CScriptObjectEquip::getunitname(JSContext* cx, JSObject*, ScriptArgs& args)
{
    if (args.Count() < 1) {
        CScriptUtil::ReportError(cx, "getunitname'参数应该为1个!");
        return 0;
    }
    IUnit* units = CEquipCoreEngine::GetInstance()->GetUnitManager();
    if (!units)
        return 1;
    const std::string text = CScriptUtil::GetJSString(cx, args[0]);
    // The argument may be a number or text: "12" and "12abc" both ask for unit 12, and text
    // without leading digits asks for unit 0.
    const int id = std::atoi(text.c_str());
    return args.Result().SetString(units->GetUnitName(id)) ? 1 : 0;
}

int CScriptObjectEquip::gettopunit(JSContext* cx, JSObject*, ScriptArgs& args)
{
    if (args.Count() != 0) {
        CScriptUtil::ReportError(cx, "gettopunit'参数应该为0个!");
        return 0;
    }
    return args.Result().SetString(CUnitManagerForTrans::GetInstance()->GetTopUnitCode()) ? 1 : 0;
}

bool CScriptObjectEquip::FlagSets(const ScriptSlot& flag)
{
    if (flag.IsBool())
        return flag.GetBool();
    if (flag.IsNull())
        return false;
    if (flag.IsNumber()) {
        const double value = flag.GetNumber();
        // Whole numbers 0 to 3 do not set, so a script passing 1 clears the attributes where true
        // sets them. 4, -1 and 1.5 set them, and so does NaN, which is not equal to its own floor.
        return !(value == std::floor(value) && value >= 0 && value <= 3);
    }
    // Text lands here, so even the string "false" sets the attributes.
    return true;
}

int CScriptObjectEquip::setreadonly(JSContext* cx, JSObject*, ScriptArgs& args)
{
    if (args.Count() < 3) {
        CScriptUtil::ReportError(cx, "setreadonly'参数应该为3个!");
        return 0;
    }
    const std::string tableID = CScriptUtil::GetJSString(cx, args[0]);
    const std::string field = CScriptUtil::GetJSString(cx, args[1]);
    const bool on = FlagSets(args[2]);
    for (CTable* table : m_tables) {
        // The first table with the ID decides: the loop ends there even when it has no such field.
        // An unknown table or field raises no script error.
        if (!table || !Text::EqualsNoCase(table->GetTableID(), tableID))
            continue;
        int row = -1;
        int col = -1;
        if (table->GetCellByFieldName(field.c_str(), row, col))
            table->GetCell(row, col).SetRunAttribute(kReadOnlyMask, on);
        break;
    }
    return 1;
}

}  // namespace COMMON
