#pragma once

// A catalogue tree with the codes of one dictionary hung under the items of
// type 1, loaded one level at a time as the tree asks for child counts.
// Code nodes are numbered "0", "1", ... in the order they are made, afresh
// at every build; their text is "[code]meaning". An optional filter, by the
// text of the catalogue node a code hangs under, lists the codes shown
// there.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/CustomTreeBuilder.h"

namespace ZelkorTable {
class Diction;
}

namespace Tessilon {

class CProgressDlg;

class TESSILON_API DictionTreeBuilder : public CustomTreeBuilder {
public:
    // Catalogue node text to the codes allowed under it.
    using FilterCodes = std::map<std::string, std::set<std::string>>;

    DictionTreeBuilder();
    ~DictionTreeBuilder() override;

    // Does nothing before Init or without a dictionary.
    void Build() override;
    int GetBuilderType() override;
    void GetChildren(const char* id, NodeList& out) override;
    int GetChildrenCount(const char* id) override;

    using CustomTreeBuilder::Init;
    // The catalogue Init, then keeps the dictionary (not owned).
    virtual void Init(Catalog* catalog, ZelkorTable::Diction* diction, IProperties* props);
    // Takes the filter over (null removes it).
    void SetFilterCodes(FilterCodes* filter);

protected:
    // Loads the codes below one code node; the progress window is not used.
    void MakeCodeTree(const char* id, ZelkorTable::Diction* diction, CProgressDlg* progress);
    void ClearEmptyNodes();

private:
    // The codes allowed under the catalogue node text, or null for all.
    const std::set<std::string>* AllowedCodes(const std::string& catalogText) const;
    Node* AddCodeNode(const std::string& code, Node* parent, const std::string& catalogText);

    ZelkorTable::Diction* m_pDiction = nullptr;
    std::unique_ptr<FilterCodes> m_pFilter;
    int m_nCodeCounter = 0;
};

}  // namespace Tessilon
