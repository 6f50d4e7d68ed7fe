#pragma once

// Reads a "scriptSuit" file of either version (NewTaskScript.h) into a suite
// of its own; Apply hands what was read to the target only after the parse
// succeeded, so a file that fails half-way leaves the target as it was.
//
// Element and attribute names are compared by local name; an attribute named
// twice keeps its first value. A "formula" takes its kind from "kind" read
// as a decimal number (1 a calculation, anything else an audit formula) and
// its table from "tableID"; its "id" is not read. The scripts of a first
// version file become entries: "calculateCrossTable" and "auditCrossTable"
// with the empty table, "calculateInTable" and "auditInTable" with their
// "name".

#include <memory>
#include <span>
#include <string>

#include "table/xml/ContentHandlerImplBase.h"

class CNewTaskScript;

class ContentHandlerNewScriptImpl : public ContentHandlerImplBase {
public:
    ContentHandlerNewScriptImpl();
    ~ContentHandlerNewScriptImpl() override;

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;

    // Adds what was read to the target: name and time when the root was
    // read, the common formula when it was read, the sequence entries and
    // the formulas after the target's own.
    void Apply(CNewTaskScript& target);

private:
    std::unique_ptr<CNewTaskScript> m_pScript;
    bool m_bRoot = false;
    bool m_bCommon = false;
    std::string m_strTable;
    int m_nKind = 0;
};
