#pragma once

// The print schemes of one open task. A scheme is every task table's page
// setup and drawing objects, kept in "<name>.printset" in the task folder;
// the task's config.properties lists the schemes ("PrintSet", joined by ",")
// and the current one ("PrintSet.CurrentSet").
//
// Names become file names: a name is trimmed and refused when it is empty,
// holds "\", "/", ":", "..", a control character, or is longer than 100 GBK
// bytes. Loading clears every layout first, undo queues included, since
// their commands point at the objects that go.

#include <set>
#include <string>
#include <vector>

#include "client/document/PrintSetManager.h"

class CTable;
class Config;

namespace Quarne {

class CPrintSetHelper : public IPrintSetManager {
public:
    // folder: the task folder, with or without its final separator.
    CPrintSetHelper(std::vector<CTable*> tables, Config* properties, std::string folder);
    ~CPrintSetHelper() override;

    // Adds the name (once), clears every layout, makes it current and saves;
    // the name, or an empty text for a name that cannot be a file name.
    virtual std::string AddPrintSet(const std::string& name);
    std::string NewPrintSet() override;
    std::string SelectPrintSet() override;
    void LoadPrintSet(const std::string& name) override;
    virtual void ClearLayouts();
    bool SavePrintSet() override;
    void SavePrintSetAs() override;
    const std::string& GetCurrentPrintSet() const override { return m_strCurrent; }

    const std::set<std::string>& GetPrintSets() const { return m_names; }
    // The file of the scheme in the task folder (found ignoring case).
    std::string GetPrintSetPath(const std::string& name) const;
    // The trimmed name, or an empty text when it cannot be a scheme's.
    static std::string CheckName(const std::string& name);

private:
    std::vector<CTable*> m_tables;
    Config* m_pProperties;
    std::string m_strFolder;
    std::set<std::string> m_names;
    std::string m_strCurrent;
};

// Makes the task document's scheme manager over its tables, config.properties
// and folder.
void InstallPrintSets();

}  // namespace Quarne
