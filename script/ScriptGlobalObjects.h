#pragma once

// The global functions of every script: "idc" (the check character of an
// organisation code), "alert" and "msgbox" (message boxes) and "loaddict" (a
// code dictionary as a script object, CScriptDiction).
//
// The caller creates one over the task's or module's dictionary factory
// (null when there is none), calls declareMethods and declareProperties on
// the engine's global object and registers it for the global object with
// CScriptProxy::pushObject, so that the functions find it.

#include <map>
#include <string>

#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

namespace ZelkorTable {
class DictionFactory;
}
class CScriptDiction;

class AMBRELITH_API CScriptGlobalObjects : public CScriptObject {
public:
    explicit CScriptGlobalObjects(ZelkorTable::DictionFactory* factory);
    ~CScriptGlobalObjects() override;

    bool declareMethods(JSContext* cx, JSObject* obj) override;

    // idc(code): fails without a message unless the code is 8 letters,
    // digits or "#".
    virtual int idc(JSContext* cx, JSObject* obj, ScriptArgs& args);
    // alert(text): a warning box; no result.
    virtual int alert(JSContext* cx, JSObject* obj, ScriptArgs& args);
    // msgbox(text, style): the number of the button pressed.
    virtual int msgbox(JSContext* cx, JSObject* obj, ScriptArgs& args);
    // loaddict(name): the dictionary object, the same one for the same name.
    virtual int loadDict(JSContext* cx, JSObject* obj, ScriptArgs& args);

    static int stub_idc(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_alert(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_msgbox(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_loadDict(JSContext* cx, JSObject* obj, ScriptArgs& args);

private:
    ZelkorTable::DictionFactory* m_pDictionFactory;
    // By the name the script gave. The dictionary objects belong to the
    // registry; an entry is used only while the registry still holds it.
    std::map<std::string, CScriptDiction*> m_dictions;
};
