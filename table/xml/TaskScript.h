#pragma once

// The task's script suite, the implementation of IScript that books and
// script-suite files carry. Per-table scripts are keyed by table ID with its
// ASCII letters upper-cased ("t01" and "T01" name one entry); the
// calculation sequence keeps its entries as given, "calc" in any letter case
// naming the cross-table calculation script.
//
// The "scriptSuit" file: root "scriptSuit" (dateModified, name), then
// "common", "calculateCrossTable" (name "clac"), "auditCrossTable" (name
// "audit"), one "calculateInTable" and one "auditInTable" per table in ID
// order (the GBK byte order of the IDs, as old installations wrote them), and "sequence" with one empty "scriptEntry" per entry. Each line
// feed of a script text is written twice (TextCollector.h).

#include <map>
#include <string>
#include <vector>

#include "table/GbkKeyLess.h"
#include "table/IScript.h"

class GRIVANE_API CTaskScript : public IScript {
public:
    // Per-table scripts by table ID, in the GBK byte order of the IDs.
    using TableScripts = std::map<std::string, std::string, GbkKeyLess>;

    CTaskScript();
    ~CTaskScript() override;
    CTaskScript(const CTaskScript&) = default;
    CTaskScript& operator=(const CTaskScript&) = default;

    // False (and the suite unchanged) when the file cannot be opened or is
    // not a well-formed document; GetLastError tells why.
    bool loadXml(const char* path) override;
    // False when the stream refuses the text or a text cannot be written.
    bool saveXml(std::ostream& out) override;
    void copyTo(IScript* target) override;
    std::string getName() override { return m_strName; }
    CTime getTimeModified() override { return m_timeModified; }
    // For a table without an entry an empty one is added.
    std::string getAuditScript(const char* table) override;
    std::string getCalcScript(const char* table) override;
    std::vector<std::string> getCalcSequence() override { return m_calcSequence; }
    std::string getCommonScript() override { return m_strCommonScript; }
    void setName(const char* name) override { m_strName = name ? name : ""; }
    void setTimeModified(CTime time) override { m_timeModified = time; }
    void setAuditScript(const char* table, const char* text) override;
    void setCalcScript(const char* table, const char* text) override;
    void setCalcSequence(const std::vector<std::string>& sequence) override { m_calcSequence = sequence; }
    void setCommonScript(const char* text) override { m_strCommonScript = text ? text : ""; }

    // Appends one entry to the calculation sequence.
    void addCalcSequence(const std::string& name) { m_calcSequence.push_back(name); }
    // The per-table scripts, keyed by upper-cased table ID.
    const TableScripts& getCalcScripts() const { return m_calcScripts; }
    const TableScripts& getAuditScripts() const { return m_auditScripts; }

    // The local time as "%Y-%m-%dT%H:%M:%S+08:00"; empty when it cannot be shown.
    static std::string FormatTime(CTime time);
    // The reverse (the suffix ignored); time 0 for a text that does not read.
    static CTime ParseTime(const std::string& text);
    // The key of a table ID in the per-table maps.
    static std::string TableKey(const char* table);

    const std::string& GetLastError() const { return m_strLastError; }

private:
    std::string m_strName;
    CTime m_timeModified;
    std::string m_strAuditScript;
    std::string m_strCalcScript;
    TableScripts m_calcScripts;
    TableScripts m_auditScripts;
    std::string m_strCommonScript;
    std::vector<std::string> m_calcSequence;
    std::string m_strLastError;
};
