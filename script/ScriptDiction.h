#pragma once

// A code dictionary as a script object (made by the global "loaddict"):
// "name" (read-only), "getitemname"(code) and "getitemid"(item name).

#include "script/AmbrelithExport.h"
#include "script/ScriptObject.h"

namespace ZelkorTable {
class Diction;
}

class AMBRELITH_API CScriptDiction : public CScriptObject {
public:
    // The dictionary is not owned.
    explicit CScriptDiction(ZelkorTable::Diction* diction);

    ZelkorTable::Diction* GetDiction() const { return m_pDiction; }

    bool declareProperties(JSContext* cx, JSObject* obj) override;
    bool declareMethods(JSContext* cx, JSObject* obj) override;

    // The code is padded on the right with "0" to the dictionary's code
    // length before the look-up.
    virtual int getItemName(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int getItemID(JSContext* cx, JSObject* obj, ScriptArgs& args);

    static int stub_getItemName(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_getItemID(JSContext* cx, JSObject* obj, ScriptArgs& args);

private:
    ZelkorTable::Diction* m_pDiction;
};
