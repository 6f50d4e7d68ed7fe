#pragma once

// The root handler of a book (element "ZelkorBook"): it collects what the
// element handlers of SAXRegisterZelkorBook build: the tables in document
// order over one new StyleManager, the book parameters, the dictionaries and
// the script suite.
//
// Ownership: the caller takes the tables (GetTables) and deletes them; the
// root keeps owning the parameters, the dictionary factory (unless
// detached) and the suite, and frees them with itself. The root holds a
// reference to its StyleManager; the tables hold theirs, so the manager
// lives as long as the last of them. A failed parse (onParseFailed) frees
// everything collected, so the caller receives nothing.
//
// A table is made at its full size before its rows arrive, so the cells the
// book's tables claim are bounded by the size of the input (onInputSize):
// a few bytes claiming millions of cells are refused before anything is
// allocated, and the bound holds across all tables of the book.

#include <cstdint>
#include <vector>

#include "table/Properties.h"
#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXParameters.h"

class CTable;
class IScript;

namespace ZelkorTable {
class DictionFactory;
class StyleManager;
}  // namespace ZelkorTable

namespace nsSAXZelkorBook {

class GRIVANE_API ZelkorBook : public SAXElementHandler, public nsSAXParameters::IParameters {
public:
    explicit ZelkorBook(const char* name);
    ~ZelkorBook() override;
    ZelkorBook(const ZelkorBook&) = delete;
    ZelkorBook& operator=(const ZelkorBook&) = delete;

    std::vector<CTable*> GetTables() const { return m_tables; }
    void PushTable(CTable* table);
    ZelkorTable::StyleManager* GetStyleManager() const { return m_pStyleManager; }

    ZelkorTable::DictionFactory* GetDictionFactory() const { return m_pDictionFactory; }
    ZelkorTable::DictionFactory* DetachDictionFactory();
    void SetDictionFactory(ZelkorTable::DictionFactory* factory);

    IScript* GetScript() const { return m_pScript; }
    void GetScript(IScript* target) const;
    // Keeps the suite when it is a CTaskScript, else deletes it and keeps none.
    void SetScript(IScript* script);

    void GetConfig(IProperties* target) const;
    void setParameters(IProperties& parameters) override;

    void onParseFailed() override;
    void onInputSize(std::uint64_t bytes) override;
    // Takes cells from what the input allows; false (and nothing taken)
    // when the tables read so far and these would pass it. Without a known
    // input size only the bounds of a single table apply.
    bool TakeCells(long long cells);

private:
    long long m_nCellBudget = -1;  // -1: no input size known
    std::vector<CTable*> m_tables;
    ZelkorTable::StyleManager* m_pStyleManager;
    Properties m_parameters;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    IScript* m_pScript = nullptr;
};

}  // namespace nsSAXZelkorBook
