#pragma once

// The equip object of asset scripts, defined on the global object under the
// category's "moduleName" with its ASCII letters lower-cased ("equip" for
// the equipment category): every script passes PredealScript, which
// lower-cases names, so a name with capitals could never be reached.
//
//   loginuser, logindate       the core engine's login user and date
//                              (yyyy-mm-dd); read only
//   getunitname(id)            the unit's name from the core engine's units
//   gettopunit()               the code of the top unit
//   setreadonly(t, field, on)  makes the cell bound to the field of table t
//                              (ID in any letter case) not editable and
//                              drawn read-only, or editable again

#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "script/ScriptObject.h"

class CTable;

namespace COMMON {

class CORVASSE_API CScriptObjectEquip : public CScriptObject {
public:
    CScriptObjectEquip();
    CScriptObjectEquip(const CScriptObjectEquip& other);
    CScriptObjectEquip& operator=(const CScriptObjectEquip& other);
    ~CScriptObjectEquip() override;

    int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    // Every assignment fails.
    int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) override;
    bool declareMethods(JSContext* cx, JSObject* obj) override;

    virtual int getunitname(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int gettopunit(JSContext* cx, JSObject* obj, ScriptArgs& args);
    virtual int setreadonly(JSContext* cx, JSObject* obj, ScriptArgs& args);

    // The tables are not owned.
    void SetTable(std::vector<CTable*>& tables) { m_tables = tables; }
    void SetTable(CTable* table) { m_tables.assign(1, table); }

    // Defines the object on the parent under the category's name; the
    // caller registers it (CScriptProxy::pushObject). Null on failure.
    JSObject* declareScriptObject(JSContext* cx, JSObject* parent);
    // The name the object is defined under.
    static std::string ObjectName();

    static int stub_getunitname(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_gettopunit(JSContext* cx, JSObject* obj, ScriptArgs& args);
    static int stub_setreadonly(JSContext* cx, JSObject* obj, ScriptArgs& args);

    // Whether a setreadonly flag sets the attributes: not for false, null
    // and the whole numbers 0 to 3, for anything else.
    static bool FlagSets(const ScriptSlot& flag);

private:
    void AddProperties();
    std::vector<CTable*> m_tables;
};

}  // namespace COMMON
