#pragma once

// The formula-list suite: a flat list of single formulas, each tagged with
// its table (empty for a formula across tables) and its kind, plus one
// common formula and the calculation sequence. The formula editors add and
// replace a table's formulas line by line, the calculation runs them one by
// one, and the formula sets keep the suite in files.
//
// The file is version "1.0" of the "scriptSuit" format: root "scriptSuit"
// (dateModified, name, version), "common", "sequence" with one empty
// "scriptEntry" per entry, then one "formula" (id, kind, tableID) per list
// entry in list order. Each line feed of a text is written twice
// (TextCollector.h). The reader also takes files of the first version
// (TaskScript.h): each of their scripts becomes one entry holding the whole
// script text.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/types/Time.h"
#include "report/ReportExport.h"

enum ENKIND { KIND_CALC = 1, KIND_AUDIT = 2 };

struct STFORMULA {
    std::string id;
    int kind = KIND_CALC;
    std::string tableID;
    std::string formula;
    // The client keeps the compiled form of the formula here; the suite
    // neither reads nor frees it.
    void* script = nullptr;
};

class REPORT_API CNewTaskScript {
public:
    CNewTaskScript();
    ~CNewTaskScript();
    // The list owns its entries, and callers hold pointers into it.
    CNewTaskScript(const CNewTaskScript&) = delete;
    CNewTaskScript& operator=(const CNewTaskScript&) = delete;

    std::string getName() const { return m_strName; }
    void setName(const char* name) { m_strName = name ? name : ""; }
    CTime getTimeModified() const { return m_timeModified; }
    void setTimeModified(CTime time) { m_timeModified = time; }
    // The caller may change the sequence through the reference.
    std::vector<std::string>& getCalcSequence() { return m_calcSequence; }
    void setCalcSequence(const std::vector<std::string>& sequence) { m_calcSequence = sequence; }
    std::string GetCommonFormular() const { return m_strCommonFormula; }
    void SetCommonFormular(std::string text) { m_strCommonFormula = std::move(text); }

    // Appends an entry with an empty id; any kind but 1 is stored as 2. The
    // last argument has no effect.
    void AddFormula(std::string tableID, int kind, std::string formula, std::string = std::string());
    // One entry per line of the text that is not empty once trimmed of
    // blanks, tabs and line ends.
    void AddFormulaWithMulitiLine(std::string tableID, int kind, std::string text);

    // Pointers into the list, in list order; valid until the entry is
    // deleted or the suite destroyed.
    std::vector<STFORMULA*> GetTableFormulas(std::string tableID, ENKIND kind) const;
    std::vector<STFORMULA*> GetAllFormula(ENKIND kind) const;
    std::vector<STFORMULA*> GetAllFormula() const;
    // The distinct non-empty table IDs, in order of first appearance.
    std::vector<std::string> GetAllTables() const;

    // Replaces text and id of the index-th (from 0) entry of that table and
    // kind; nothing for an index out of range.
    void ModifyTableFormula(std::string tableID, int index, ENKIND kind, std::string formula, std::string id);
    // Every entry of that table and kind.
    void DeleteTableFormula(std::string tableID, ENKIND kind);
    // The n-th (from 1) entry of that table and kind; nothing when n is
    // below 1 or there are fewer.
    void DeleteTableFormula(std::string tableID, ENKIND kind, int n);
    // The entry at that position of the whole list (a negative index counts
    // as 0); nothing at or past the end.
    void DeleteFormula(int index);
    // Every entry and the common formula; the sequence stays.
    void DeleteAllFormula();

    // Adds what the file holds: name and time from its root, its common
    // formula, its sequence entries and its formulas after those already
    // listed. False (the suite as it was) when the file cannot be opened or
    // is not a well-formed document; GetLastError tells why.
    bool loadXml(const char* path);
    // Writes the suite with the current time; on failure shows the reason
    // and returns false (what was written stays in the stream).
    bool saveXml(std::ostream& out);
    // The same without a message, for callers that report themselves.
    bool WriteXml(std::ostream& out);

    const std::string& GetLastError() const { return m_strLastError; }

private:
    friend class ContentHandlerNewScriptImpl;

    std::string m_strName;
    CTime m_timeModified;
    std::vector<std::unique_ptr<STFORMULA>> m_formulas;
    std::string m_strCommonFormula;
    std::vector<std::string> m_calcSequence;
    std::string m_strLastError;
};
