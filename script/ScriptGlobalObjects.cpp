/*
 * Offers scripts a check character calculation, two message boxes and the loading of code
 * dictionaries. Each script call enters through a static stub, which finds the native object
 * behind the script's this object and forwards to the member that does the work. Dictionaries are
 * cached by name in the native object, so repeated loads give the same script object as long as
 * its realm still owns it.
 */
#include "script/ScriptGlobalObjects.h"

#include "common/idc/IdcCheck.h"
#include "platform/ui/MessageSink.h"
#include "script/ScriptDiction.h"
#include "script/ScriptProxy.h"
#include "script/ScriptUtil.h"
#include "script/internal/ScriptRealm.h"
#include "table/Diction.h"

namespace {

// The row of nulls ends the table. The numbers do not replace checks in the members: alert, msgbox
// and loadDict look at args.Count() themselves.
const ScriptFunctionDef kFunctions[] = {
    {"idc", CScriptGlobalObjects::stub_idc, 1},
    {"alert", CScriptGlobalObjects::stub_alert, 1},
    {"msgbox", CScriptGlobalObjects::stub_msgbox, 2},
    {"loaddict", CScriptGlobalObjects::stub_loadDict, 1},
    {nullptr, nullptr, 0},
};

}  // namespace

// A null factory is accepted; loadDict then fails for any name it cannot serve from its cache.
CScriptGlobalObjects::CScriptGlobalObjects(ZelkorTable::DictionFactory* factory)
    : m_pDictionFactory(factory)
{
}

CScriptGlobalObjects::~CScriptGlobalObjects() = default;

bool CScriptGlobalObjects::declareMethods(JSContext* cx, JSObject* obj)
{
    return DefineFunctions(cx, obj, kFunctions);
}

int CScriptGlobalObjects::idc(JSContext*, JSObject*, ScriptArgs& args)
{
    char check = 0;
    if (!IdcCheckCharacter(args[0].ToString(), check))
        return 0;
    // The view points at a local variable, so it is valid only until this method returns.
    return args.Result().SetString(std::string_view(&check, 1)) ? 1 : 0;
}

// Without an argument a single space is shown. No result is set, unlike msgbox, which returns what
// MessageBox answers.
int CScriptGlobalObjects::alert(JSContext*, JSObject*, ScriptArgs& args)
{
    const std::string text = args.Count() > 0 ? args[0].ToString() : std::string(" ");
    MessageBox(text, {}, MB_ICONWARNING);
    return 1;
}

int CScriptGlobalObjects::msgbox(JSContext*, JSObject*, ScriptArgs& args)
{
    const std::string text = args.Count() > 0 ? args[0].ToString() : std::string(" ");
    int style = 0;
    // A style that cannot be converted fails the call before any box appears; an omitted one
    // counts as 0.
    if (args.Count() > 1 && !args[1].ToInt32(style))
        return 0;
    args.Result().SetInt(MessageBox(text, {}, static_cast<unsigned>(style)));
    return 1;
}

int CScriptGlobalObjects::loadDict(JSContext* cx, JSObject* thisObj, ScriptArgs& args)
{
    // The name's conversion below may run script and collect garbage.
    JS::RootedObject obj(cx, thisObj);
    if (args.Count() != 1) {
        CScriptUtil::ReportError(cx, "函数LoadDict参数必须为1!");
        return 0;
    }
    const std::string name = args[0].ToString();
    if (name.empty()) {
        CScriptUtil::ReportError(cx, "函数LoadDict参数不能为空值!");
        return 0;
    }
    ScriptRealm* realm = ScriptRealm::OfObject(obj);
    auto cached = m_dictions.find(name);
    if (cached != m_dictions.end()) {
        // The order of these tests matters: the cached pointer may outlive its object, so it is
        // followed only after the realm confirms that it still owns it. An entry that fails is
        // erased and the dictionary is loaded anew.
        if (realm && realm->Owns(cached->second) && cached->second->GetJSObject()) {
            args.Result().SetObject(cached->second->GetJSObject());
            return 1;
        }
        m_dictions.erase(cached);
    }
    ZelkorTable::Diction* diction =
        m_pDictionFactory ? m_pDictionFactory->GetDiction(name.c_str()) : nullptr;
    if (!diction) {
        CScriptUtil::ReportError(cx, "函数LoadDict加载代码字典'%s'失败!", name.c_str());
        return 0;
    }
    auto* native = new CScriptDiction(diction);
    JSObject* dictObject = native->newJSObject(cx, obj, nullptr);
    // Until pushObject runs, the native belongs to this method and must be deleted here on
    // failure.
    if (!dictObject) {
        delete native;
        return 0;
    }
    // Registered at once: until then nothing keeps the new object alive.
    CScriptProxy::pushObject(cx, dictObject, native);
    // Only a native the realm really took over may enter the cache, since later calls rely on that
    // ownership. This path does not delete it, as it has already been handed to pushObject.
    if (!realm || !realm->Owns(native))
        return 0;
    m_dictions[name] = native;
    args.Result().SetObject(dictObject);
    return 1;
}

int CScriptGlobalObjects::stub_idc(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    // If the this object has no native of this class, the stub returns 1 without setting a result,
    // so the script goes on.
    CScriptGlobalObjects* self = CScriptProxy::getObjectAs<CScriptGlobalObjects>(cx, obj);
    return self ? self->idc(cx, obj, args) : 1;
}

int CScriptGlobalObjects::stub_alert(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptGlobalObjects* self = CScriptProxy::getObjectAs<CScriptGlobalObjects>(cx, obj);
    return self ? self->alert(cx, obj, args) : 1;
}

int CScriptGlobalObjects::stub_msgbox(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    CScriptGlobalObjects* self = CScriptProxy::getObjectAs<CScriptGlobalObjects>(cx, obj);
    return self ? self->msgbox(cx, obj, args) : 1;
}

int CScriptGlobalObjects::stub_loadDict(JSContext* cx, JSObject* obj, ScriptArgs& args)
{
    // The argument checks sit in loadDict, so a call on an unsuitable object passes without their
    // error messages.
    CScriptGlobalObjects* self = CScriptProxy::getObjectAs<CScriptGlobalObjects>(cx, obj);
    return self ? self->loadDict(cx, obj, args) : 1;
}
