#pragma once

// Views of engine values for native script objects, so that objects outside
// this library never touch engine types:
//
//   ScriptId    the name or index of a property being read or written;
//   ScriptSlot  one value slot: a property's value, an argument or the
//               result of a method;
//   ScriptArgs  the arguments and the result slot of a method call.
//
// They are handed to property handlers and methods for the length of the
// call and must not be kept beyond it. Conversions that can run script
// (ToNumber, ToInt32) return false when the script raised an exception: the
// caller then returns 0 to stop the script, which carries the exception on.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/AmbrelithExport.h"

struct JSContext;
class JSObject;
namespace JS {
class Value;
class PropertyKey;
}  // namespace JS

class AMBRELITH_API ScriptId {
public:
    // True for an integer index (obj[3]).
    bool IsIndex() const;
    int GetIndex() const;
    // The id as text: the property name, or the index in decimal.
    const std::string& GetName() const;

    // For caches of names by the engine's key: the key of a name (an
    // atom), 0 for an index or another id. A key can name another text once
    // its own is collected, so a hit must be checked with NameEquals.
    std::uintptr_t GetAtomKey() const;
    // True when the id is a name equal to the ASCII text, compared
    // character by character without making the name's text.
    bool NameEquals(std::string_view ascii) const;
    // The slot of a key in a direct-mapped cache of `size` entries (a power
    // of two).
    static std::size_t AtomKeySlot(std::uintptr_t key, std::size_t size)
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ULL) >> 32) & (size - 1);
    }

private:
    friend struct ScriptSlotAccess;
    ScriptId(JSContext* cx, const JS::PropertyKey* id) : m_cx(cx), m_id(id) {}

    JSContext* m_cx;
    const JS::PropertyKey* m_id;
    mutable std::string m_name;
    mutable bool m_bNamed = false;
};

class AMBRELITH_API ScriptSlot {
public:
    bool IsUndefined() const;
    bool IsNull() const;
    bool IsBool() const;
    bool IsInt() const;     // a number that is held as an integer
    bool IsNumber() const;  // any number
    bool IsString() const;
    bool IsObject() const;
    bool IsArray() const;   // an array object

    bool GetBool() const;
    int GetInt() const;
    double GetNumber() const;     // ints and doubles; 0 otherwise
    JSObject* GetObject() const;  // null when not an object

    // Conversions by the script rules.
    [[nodiscard]] bool ToNumber(double& out) const;
    [[nodiscard]] bool ToInt32(int& out) const;
    bool ToBoolean() const;
    // The value as text; a conversion that fails gives the empty text (the
    // error goes to the reporter).
    std::string ToString() const;

    // Writes; ignored on the read-only slot of a missing argument.
    // SetString fails only when the engine is out of memory.
    void SetUndefined();
    void SetNull();
    void SetBool(bool value);
    void SetInt(int value);
    void SetNumber(double value);
    [[nodiscard]] bool SetString(std::string_view utf8);
    void SetObject(JSObject* object);  // null sets null
    void Set(const ScriptSlot& other);

    JSContext* GetContext() const { return m_cx; }

private:
    friend struct ScriptSlotAccess;
    friend class ScriptArgs;
    ScriptSlot(JSContext* cx, JS::Value* value, bool writable)
        : m_cx(cx), m_value(value), m_bWritable(writable) {}

    JSContext* m_cx;
    JS::Value* m_value;
    bool m_bWritable;
};

class AMBRELITH_API ScriptArgs {
public:
    unsigned Count() const { return m_argc; }
    // Argument i; past the last argument a read-only undefined slot.
    ScriptSlot operator[](unsigned i) const;
    // The result slot; undefined until set.
    ScriptSlot Result() const;

private:
    friend struct ScriptSlotAccess;
    ScriptArgs(JSContext* cx, JS::Value* argv, unsigned argc, JS::Value* rval)
        : m_cx(cx), m_argv(argv), m_argc(argc), m_rval(rval) {}

    JSContext* m_cx;
    JS::Value* m_argv;
    unsigned m_argc;
    JS::Value* m_rval;
};
