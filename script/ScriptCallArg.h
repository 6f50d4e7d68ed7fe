#pragma once

// One argument of a script function called from outside the engine
// (CScriptEngine::CallFunction): a text, a number, an array of texts, or an
// array of values each a number or a text (the values of a deleted float row).

#include <string>
#include <vector>

#include "script/AmbrelithExport.h"

class AMBRELITH_API CScriptCallArg {
public:
    enum class Type { Text, Number, TextArray, Values };

    static CScriptCallArg Text(std::string text);
    static CScriptCallArg Number(double number);
    static CScriptCallArg TextArray(std::vector<std::string> texts);
    // Items other than numbers and texts are passed as texts.
    static CScriptCallArg Values(std::vector<CScriptCallArg> items);

    Type GetType() const { return m_type; }
    const std::string& GetText() const { return m_text; }
    double GetNumber() const { return m_number; }
    const std::vector<std::string>& GetTexts() const { return m_texts; }
    const std::vector<CScriptCallArg>& GetItems() const { return m_items; }

private:
    explicit CScriptCallArg(Type type) : m_type(type) {}

    Type m_type;
    std::string m_text;
    double m_number = 0;
    std::vector<std::string> m_texts;
    std::vector<CScriptCallArg> m_items;
};
