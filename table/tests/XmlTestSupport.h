#pragma once

// Shared pieces of the XML tests: reading a book from its bytes through the
// book's handlers, writing tables as a book, and a time zone of +8 hours for
// the suites' dates.

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

namespace XmlTest {

inline void UseShanghaiTime()
{
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
}

// One read of a book; the tables belong to the object.
class BookRead {
public:
    explicit BookRead(const std::string& bytes)
    {
        auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
        SAXRegisterZelkorBook factory;
        m_register.reset(factory.newInstance(root));
        m_root = root;
        SAXHelper helper(m_register.get());
        std::istringstream in(bytes);
        ok = helper.parse(in);
        error = helper.getLastError();
        for (CTable* t : m_root->GetTables())
            tables.emplace_back(t);
    }
    ~BookRead()
    {
        // The tables release the style manager; the register frees the root.
        tables.clear();
    }

    nsSAXZelkorBook::ZelkorBook& root() { return *m_root; }
    CTable& table(std::size_t i = 0) { return *tables.at(i); }

    bool ok = false;
    std::string error;
    std::vector<std::unique_ptr<CTable>> tables;

private:
    std::unique_ptr<SAXElementHandlerRegister> m_register;
    nsSAXZelkorBook::ZelkorBook* m_root = nullptr;
};

// The stream form of a book of the tables.
inline std::string WriteBook(const std::vector<CTable*>& tables, IProperties* parameters = nullptr,
                             ZelkorTable::DictionFactory* dictions = nullptr, IScript* script = nullptr)
{
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(tables, parameters, dictions, script);
    std::ostringstream out;
    if (!writer.WriteXML(&out))
        return "FAILED: " + writer.GetLastError();
    return out.str();
}

}  // namespace XmlTest
