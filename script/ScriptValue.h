#pragma once

// The value of a script run, copied out of the engine: its script type and
// its scalar or text, so that callers test for the boolean true or an
// integer and read the text without touching engine values.

#include <string>

#include "platform/types/Variant.h"
#include "script/AmbrelithExport.h"

class AMBRELITH_API CScriptValue {
public:
    enum class Type { Undefined, Null, Bool, Int, Double, String, Object };

    CScriptValue() = default;

    Type GetType() const { return m_type; }
    bool IsUndefined() const { return m_type == Type::Undefined; }
    bool IsNull() const { return m_type == Type::Null; }
    bool IsBool() const { return m_type == Type::Bool; }
    bool IsTrue() const { return m_type == Type::Bool && m_bool; }
    bool IsInt() const { return m_type == Type::Int; }
    bool IsNumber() const { return m_type == Type::Int || m_type == Type::Double; }
    bool IsString() const { return m_type == Type::String; }
    bool IsObject() const { return m_type == Type::Object; }

    bool GetBool() const { return m_bool; }
    int GetInt() const { return m_int; }
    // Ints and doubles; 0 for other types.
    double GetNumber() const;

    // The text of the value by the script's own conversion ("undefined",
    // "true", "2", "0.5", an object's toString). An object whose
    // conversion failed gives the empty text.
    std::string ToString() const;

    // Undefined becomes the empty variant, an object its text.
    Variant ToVariant() const;

    void SetUndefined();
    void SetNull();
    void SetBool(bool value);
    void SetInt(int value);
    void SetDouble(double value);
    void SetString(std::string text);
    void SetObject(std::string text);

private:
    Type m_type = Type::Undefined;
    bool m_bool = false;
    int m_int = 0;
    double m_double = 0;
    std::string m_text;  // strings and objects
};
