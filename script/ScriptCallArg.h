#pragma once

// One argument of a script function called from outside the engine
// (CScriptEngine::CallFunction): a text, a number or an array of texts.

#include <string>
#include <vector>

#include "script/AmbrelithExport.h"

class AMBRELITH_API CScriptCallArg {
public:
    enum class Type { Text, Number, TextArray };

    static CScriptCallArg Text(std::string text);
    static CScriptCallArg Number(double number);
    static CScriptCallArg TextArray(std::vector<std::string> texts);

    Type GetType() const { return m_type; }
    const std::string& GetText() const { return m_text; }
    double GetNumber() const { return m_number; }
    const std::vector<std::string>& GetTexts() const { return m_texts; }

private:
    explicit CScriptCallArg(Type type) : m_type(type) {}

    Type m_type;
    std::string m_text;
    double m_number = 0;
    std::vector<std::string> m_texts;
};
