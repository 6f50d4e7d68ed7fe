#pragma once

// Reads a "scriptSuit" file (TaskScript.h) into a suite of its own; GetScript
// copies that suite into a target. Element and attribute names are compared
// exactly; an attribute named twice keeps its first value. Per-table scripts
// are stored under the name as read, an empty name included (copyTo then
// hands that one on as a cross-table script).
//
// Move-only: the suite moves with the handler.

#include <memory>
#include <span>
#include <string>

#include "table/xml/ContentHandlerImplBase.h"

class CTaskScript;
class IScript;

class GRIVANE_API ContentHandlerScriptImpl : public ContentHandlerImplBase {
public:
    ContentHandlerScriptImpl();
    ~ContentHandlerScriptImpl() override;
    ContentHandlerScriptImpl(ContentHandlerScriptImpl&& other) noexcept;
    ContentHandlerScriptImpl& operator=(ContentHandlerScriptImpl&& other) noexcept;

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;

    // Nothing when the suite has moved away.
    void GetScript(IScript* target);

private:
    std::unique_ptr<CTaskScript> m_pScript;
    std::string m_strElement;
    std::string m_strName;
    // Per-table scripts read under the empty name: copyTo hands them on
    // after the cross-table scripts, so they win over those.
    bool m_bEmptyCalc = false;
    std::string m_strEmptyCalc;
    bool m_bEmptyAudit = false;
    std::string m_strEmptyAudit;
};
