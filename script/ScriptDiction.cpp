/*
 * Lets scripts translate between codes and item names through a dictionary the object only
 * borrows. The static stubs in the method table find the CScriptDiction behind the JS object and
 * forward to its virtual methods. Without a dictionary, the name and both look-ups give empty
 * text.
 */
#include "script/ScriptDiction.h"

#include "script/ScriptProxy.h"
#include "script/ScriptUtil.h"
#include "table/Diction.h"

namespace {

// Lower-case names match scripts that went through CScriptEngine::PredealScript.
const ScriptFunctionDef kMethods[] = {
    {"getitemname", CScriptDiction::stub_getItemName, 1},
    {"getitemid", CScriptDiction::stub_getItemID, 1},
    {nullptr, nullptr, 0},
};

}  // namespace

CScriptDiction::CScriptDiction(ZelkorTable::Diction* diction) : m_pDiction(diction)
{
}

bool CScriptDiction::declareProperties(JSContext* cx, JSObject* obj)
{
    return CScriptObject::declareProperties(cx, obj) &&
           DefineTextProperty(cx, obj, "name", m_pDiction ? m_pDiction->GetName() : std::string(),
                              true);
}

bool CScriptDiction::declareMethods(JSContext* cx, JSObject* obj)
{
    return DefineFunctions(cx, obj, kMethods);
}

int CScriptDiction::getItemName(JSContext* cx, JSObject*, ScriptArgs& args)
{
    if (args.Count() < 1) {
        CScriptUtil::ReportError(cx, "代码字典对象方法'getItemName'参数错误!");
        return 0;
    }
    std::string code = args[0].ToString();
    if (!m_pDiction)
        return args.Result().SetString({}) ? 1 : 0;
    // With a code length of 6, "11" becomes "110000"; a code of 6 or more characters stays as it
    // is. Testing length > 0 first keeps a negative length from turning into a huge size in the
    // cast.
    const int length = m_pDiction->GetLength();
    if (length > 0 && code.size() < static_cast<size_t>(length))
        code.append(static_cast<size_t>(length) - code.size(), '0');
    return args.Result().SetString(m_pDiction->GetItemName(code.c_str())) ? 1 : 0;
}

// The reverse look-up takes the item name exactly as given, with no padding.
int CScriptDiction::getItemID(JSContext* cx, JSObject*, ScriptArgs& args)
{
    if (args.Count() < 1) {
        CScriptUtil::ReportError(cx, "代码字典对象方法'getItemID'参数错误!");
        return 0;
    }
    const std::string name = args[0].ToString();
    return args.Result().SetString(m_pDiction ? m_pDiction->GetItemCode(name.c_str())
                                              : std::string())
               ? 1
               : 0;
}

// When no CScriptDiction stands behind obj the call still succeeds, and the result is left
// untouched.
int CScriptDiction::stub_getItemName(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptDiction* self = CScriptProxy::getObjectAs<CScriptDiction>(cx, obj);
    return self ? self->getItemName(cx, obj, args) : 1;
}

int CScriptDiction::stub_getItemID(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptDiction* self = CScriptProxy::getObjectAs<CScriptDiction>(cx, obj);
    return self ? self->getItemID(cx, obj, args) : 1;
}
