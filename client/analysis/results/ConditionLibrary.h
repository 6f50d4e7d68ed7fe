#pragma once

// The task's library of named query conditions, kept in "Conditon.dat" of
// the task folder (the file's name as the installed tasks have it): root
// "Conditions", one "Condition" per entry in name order, the name in
// attribute "name" and the condition as the element's text. Names are
// ordered by the bytes of their GBK form, as the library always sorted them.
//
// The file is replaced through a temporary file, so a failed write leaves
// the old one.

#include <map>
#include <string>

#include "table/GbkKeyLess.h"
#include "table/xml/ContentHandlerImplBase.h"

namespace Quarne {

using ConditionMap = std::map<std::string, std::string, GbkKeyLess>;

inline constexpr const char* kConditionFileName = "Conditon.dat";

// Reads the library's elements; texts are taken exactly as the parser
// gives them (line breaks included).
class CConditionPaser : public ContentHandlerImplBase {
public:
    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;
    int characters(std::string_view text) override;

    ConditionMap& GetConditions() { return m_conditions; }

private:
    ConditionMap m_conditions;
    std::string m_strElement;
    std::string m_strName;
    bool m_bInCondition = false;
};

// A missing file is an empty library (true). A file that does not parse
// gives false with the reader's text, and the entries read before the error.
bool ReadConditionLibrary(const std::string& path, ConditionMap& conditions, std::string& error);
// False, with the reason, when the file could not be replaced.
bool WriteConditionLibrary(const std::string& path, const ConditionMap& conditions, std::string* error = nullptr);

}  // namespace Quarne
