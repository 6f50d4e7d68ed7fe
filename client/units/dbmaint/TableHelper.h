#pragma once

// Makes free-standing tables over a style manager and a dictionary factory
// of its own; the helper must outlive the tables it makes.

#include <memory>

class CTable;
namespace ZelkorTable {
class DictionFactoryImpl;
class StyleManager;
}  // namespace ZelkorTable

class CTableHelper {
public:
    CTableHelper();
    ~CTableHelper();
    CTableHelper(const CTableHelper&) = delete;
    CTableHelper& operator=(const CTableHelper&) = delete;

    // A new table "A" with an empty name; the caller owns it.
    std::unique_ptr<CTable> CreateTable(int rows, int cols, int headRows, int headCols);
    // The dictionaries of the tables made here; owned by the helper.
    ZelkorTable::DictionFactoryImpl* GetDictionFactory() const { return m_pFactory.get(); }

private:
    std::unique_ptr<ZelkorTable::DictionFactoryImpl> m_pFactory;
    ZelkorTable::StyleManager* m_pStyleManager;
};
