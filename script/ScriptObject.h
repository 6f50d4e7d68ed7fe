#pragma once

// The base of every native object that scripts see (tables, rows, cells,
// dictionaries, the audit object, record rows), and of the property handlers
// behind its names.
//
// Making an object visible: create the native object, call newJSObject
// (named on a parent, or unnamed) and register the pair with
// CScriptProxy::pushObject; from then on the engine owns the native object
// and deletes it when its context is cleared. An unnamed object is reachable
// from nothing until it is registered: register it before the next call into
// the engine.
//
// Every read of a property of an object made by newJSObject reaches
// getProperty, every write setProperty, whether the name was declared or
// not (array-style indexes included); names the object does not serve read
// as the engine's own value and writes are kept as ordinary properties.
// Properties declared on objects of other classes (the global object) reach
// the same operations through accessors.
//
// Methods: a subclass lists them in a static table of ScriptFunctionDef and
// defines them in declareMethods with DefineFunctions. Each entry names a
// static stub that finds the native object with CScriptProxy::getObject and
// returns 1 without doing anything when there is none.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/AmbrelithExport.h"
#include "script/ScriptSlot.h"

struct JSContext;
class JSObject;
class CScriptObject;
struct ScriptObjectEntry;

// Return values of handlers and methods: nonzero to go on, 0 to stop the
// script (with the exception raised by ReportError, or without a message).
class AMBRELITH_API CScriptProp {
public:
    virtual ~CScriptProp();
    CScriptProp(const CScriptProp&) = delete;
    CScriptProp& operator=(const CScriptProp&) = delete;

    virtual int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp) = 0;
    // Default: the property is read-only; reports "'name'是只读属性。" and stops.
    virtual int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp);

protected:
    CScriptProp() = default;
};

using ScriptNative = int (*)(JSContext* cx, JSObject* obj, ScriptArgs& args);

// One script method: its name (lower case), its stub and the number of
// arguments it declares. Tables end with an entry whose name is null and
// must outlive every engine they are defined in (make them static).
struct ScriptFunctionDef {
    const char* name;
    ScriptNative call;
    unsigned nargs;
};

// A native object that another one made on demand and keeps in a cache,
// with the registry's epoch at which it was last found registered; while
// the epoch stays, it still is (ScriptTable::LiveObject). Empty at first.
struct ScriptObjectCacheSlot {
    CScriptObject* native = nullptr;
    std::uint64_t epoch = 0;
};

class AMBRELITH_API CScriptObject {
public:
    CScriptObject() = default;
    // Deletes each distinct handler of the property table once.
    virtual ~CScriptObject();
    // Copies would share and both delete the handlers.
    CScriptObject(const CScriptObject&) = delete;
    CScriptObject& operator=(const CScriptObject&) = delete;

    // Enters the handler (owned from now on) under the name; a handler
    // entered earlier under the name is replaced, and deleted when it serves
    // no other name.
    void addProperty(const char* name, CScriptProp* handler);

    // Serve a name through the property table; 1 with the value untouched
    // when the table has no handler of that name.
    virtual int getProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp);
    virtual int setProperty(JSContext* cx, JSObject* obj, const ScriptId& id, ScriptSlot vp);

    // True for an object whose getProperty gives every integer index its
    // value (or stops the script) whatever the script object holds: a read
    // of an index then skips the script object's own lookup (the rows of a
    // table, a row's cells).
    virtual bool ServesIndexes() const { return false; }
    // The same reads and writes of an integer index of such an object, by
    // number: the index is handed over without the name of the id (loops
    // over a row's cells read and write nothing else). Return what
    // getProperty and setProperty return, or -1 to leave the index to them
    // (the default).
    virtual int getIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp);
    virtual int setIndex(JSContext* cx, JSObject* obj, int index, ScriptSlot& vp);

    // Creates the script object: unnamed when name is null or empty,
    // otherwise as an enumerable property of that name on the parent. Then
    // declareMethods and declareProperties, in this order. Null on failure.
    // The object is not registered here.
    virtual JSObject* newJSObject(JSContext* cx, JSObject* parent, const char* name);

    // Declares every name of the property table on the object (ascending by
    // byte value), enumerable. False when the engine failed.
    virtual bool declareProperties(JSContext* cx, JSObject* obj);
    // Nothing here; subclasses define their methods.
    virtual bool declareMethods(JSContext* cx, JSObject* obj);

    // The script object this native object is registered for; null while it
    // is not registered. Keep the native object, not the script object, in
    // caches: the engine may move script objects, this stays current.
    JSObject* GetJSObject() const;

    // Helpers for subclasses: define methods or a property on an object.
    static bool DefineFunctions(JSContext* cx, JSObject* obj, const ScriptFunctionDef* defs);
    // A property served by getProperty/setProperty of the registered native.
    static bool DefineNativeProperty(JSContext* cx, JSObject* obj, const char* name);
    // A plain text property, enumerable, read-only when asked.
    static bool DefineTextProperty(JSContext* cx, JSObject* obj, const char* name,
                                   const std::string& value, bool readOnly);

protected:
    // Changed only through addProperty, which keeps the index below.
    std::map<std::string, CScriptProp*, std::less<>> m_props;

private:
    friend class ScriptRealm;

    // The handler of a name, or null.
    CScriptProp* FindHandler(const ScriptId& id) const;

    ScriptObjectEntry* m_pScriptEntry = nullptr;
    // The handlers of m_props by name again, for the lookups of every
    // property access: a table object serves thousands of labels, and a
    // search of the ordered map costs a string comparison per level. The
    // keys view the keys of m_props.
    std::unordered_map<std::string_view, CScriptProp*> m_index;
    // Names found lately, by the engine's key of each: a loop reads the
    // same few names again and again (t.cells[r][c], the columns of a
    // record in a fill). A key may name another text once its own is
    // collected, so a hit is checked against the name, which is kept only
    // when it is ASCII (compared character by character, other UTF-8 could
    // match a different text). Emptied whenever a handler changes.
    // A name served by no handler is kept too, its text copied (the name
    // of a handler the client asks for on every edit, that most tasks
    // leave undefined); those go as soon as a name is added.
    struct HandlerCacheEntry {
        std::uintptr_t key = 0;
        std::string_view name;
        CScriptProp* handler = nullptr;
        std::string missing;  // the name when no handler serves it
    };
    mutable std::array<HandlerCacheEntry, 16> m_handlerCache{};
    mutable bool m_bMissesCached = false;
};
