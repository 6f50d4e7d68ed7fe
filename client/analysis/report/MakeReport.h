#pragma once

// The report documents of a task: a properties file in the task folder
// lists RTF templates ("TEMPLATE", comma-separated) and defines each
// placeholder as a script expression over the current unit. Generate fills
// every listed template into the current unit's attachment folder of the
// current period, each document written whole or not at all.

#include <map>
#include <string>
#include <vector>

class CFhBaseDoc;
class Config;

namespace Quarne {

class CMakeReport {
public:
    explicit CMakeReport(CFhBaseDoc* document);
    virtual ~CMakeReport();
    CMakeReport(const CMakeReport&) = delete;
    CMakeReport& operator=(const CMakeReport&) = delete;

    // True when every listed document was made; false when the choice of
    // templates was cancelled (error text empty) or a document failed (its
    // line "生成%s失败\n" in the error text).
    bool Generate(const std::string& fileName);
    // Fills one template into the output file through a temporary file
    // beside it; an old document stays as it was on any failure.
    virtual bool MakeDocument(const std::string& templatePath, const std::string& outputPath);
    const std::string& GetErrorText() const { return m_strError; }
    // The documents the last Generate wrote, in the order of the list.
    const std::vector<std::string>& GetMadeFiles() const { return m_made; }
    const std::map<std::string, std::string>& GetReplacements() const { return m_replacements; }

    static std::vector<std::string> SplitTemplateList(const std::string& list);
    // "\", "{" and "}" escaped, line feeds and tabs as control words, every
    // character outside ASCII as "\uN?".
    static std::string EscapeRtf(const std::string& utf8);
    // A template name that stays inside the task folder.
    static bool IsSafeTemplateName(const std::string& name);
    // Asks which of several templates to make (the report choice dialog);
    // the program installs it. Without one all are made.
    inline static int (*s_pChooseReports)(std::vector<std::string>& names) = nullptr;

protected:
    void BuildReplacements(const Config& properties);

private:
    void AddError(const std::string& name);

    CFhBaseDoc* m_pDocument;
    std::string m_strError;
    std::map<std::string, std::string> m_replacements;
    std::vector<std::string> m_made;
};

// Gives the task document's 40403 its report maker and the certificate
// commands theirs (ReportCommands.cpp).
void InstallReportCommands();

}  // namespace Quarne
