#pragma once

// Parameter substitution in texts and report templates made from a script
// suite.
//
// ReplaceParam replaces every placeholder "${name}" (blanks allowed inside
// the braces around the name) by the name's value in the bag, read with
// IProperties::GetString (so trimmed, and names matched case-sensitively); a
// name the bag does not hold gives the empty text. Whatever does not form a
// placeholder is copied unchanged (ReplaceParamFlexLexer.h), and values are
// never scanned again.
//
// The plain form inserts values as they are: never use it to build SQL or
// any other text whose meaning a value could change. The escaping form hands
// every value (a missing name's empty text too) once to the caller's
// escaping before it is inserted, and leaves the template text, its quotes
// included, as written; SQL callers pass their connection's charset-aware
// escaping (escaping the GBK bytes of a text byte by byte breaks on trail
// bytes 0x5C).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reportengine/OndrasseExport.h"

class CTable;
class IProperties;
class IScript;
class ReportTemplate;

class ONDRASSE_API ReportUtil {
public:
    using Escape = std::function<std::string(std::string_view value)>;

    // A null text gives the empty text; a null bag holds no name.
    static std::string ReplaceParam(const char* text, IProperties* params);
    // An empty escape inserts the values unchanged.
    static std::string ReplaceParam(const char* text, IProperties* params, const Escape& escape);

    // A new template over the tables, in their order: a copy of the bag (a
    // null bag leaves it empty); the suite's common script; its cross-table
    // calculation script as the common calculation script; and for each
    // table, by its ID, the suite's audit script as the table's condition and
    // its calculation script. The suite's cross-table audit script is not
    // used. The template refers to the caller's tables and must not outlive
    // them. A null suite gives a template without scripts.
    static std::unique_ptr<ReportTemplate> MakeReportTemplate(std::vector<const CTable*> tables,
                                                              IProperties* properties, IScript* scripts);
};
