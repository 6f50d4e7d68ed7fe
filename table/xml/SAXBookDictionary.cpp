/*
 * Turns the dictionary and script elements of a book into objects held by the root handler. A
 * Dictionary fills a Diction from its attributes and registers it with the root's factory, and its
 * Item children then add code and meaning pairs through the open Dictionary. Scripts puts a
 * CTaskScript on the root; Script looks for it there, so Scripts has to start first. Script
 * gathers its text while open and stores it at its end.
 */
#include "table/xml/SAXBookDictionary.h"

#include "table/DictionFactoryImpl.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/TaskScript.h"

namespace nsSAXZelkorBook {

int Dictionary::onStartElement(IProperties& a)
{
    m_pDiction = nullptr;
    auto* root = dynamic_cast<ZelkorBook*>(getParentHandler());
    if (!root)
        return 0;
    // The factory is made by the first Dictionary that finds none; later ones add to the same
    // factory.
    if (!root->GetDictionFactory())
        root->SetDictionFactory(new ZelkorTable::DictionFactoryImpl);
    ZelkorTable::DictionFactory* factory = root->GetDictionFactory();
    ZelkorTable::Diction* diction = factory->CreateDiction();
    if (!diction)
        return 0;
    diction->SetID(BookValues::Text(a, "ID").c_str());
    diction->SetName(BookValues::Text(a, "Name").c_str());
    int length = BookValues::Int(a, "Length", 0);
    if (length < 0 || length > kMaxBookCodeLength)
        length = 0;
    diction->SetLength(length);
    diction->SetSelectFlag(BookValues::Flag(a, "IsLeaf", false) ? 1 : 0);
    const std::string levels = BookValues::Text(a, "Levels");
    if (!levels.empty()) {
        std::vector<int> numbers;
        // Pieces that are no number or lie outside 0 to kMaxBookCodeLength are left out and the
        // rest close up: pieces 2, -1 and 4 give the levels 2 and 4.
        for (const std::string& piece : BookValues::SplitAtPunctuation(levels)) {
            int n = 0;
            if (BookValues::ParseInt(piece, n) && n >= 0 && n <= kMaxBookCodeLength)
                numbers.push_back(n);
        }
        diction->SetLevels(numbers);
    }
    factory->AddDiction(diction);
    // Kept only until the element ends. An Item that finds it null adds nothing.
    m_pDiction = diction;
    return 1;
}

int Dictionary::onEndElement()
{
    m_pDiction = nullptr;
    return 1;
}

int Item::onStartElement(IProperties& a)
{
    auto* dictionary = dynamic_cast<Dictionary*>(getParentHandler());
    if (!dictionary || !dictionary->GetDiction())
        return 0;
    dictionary->GetDiction()->AddDictItem(BookValues::Text(a, "Code").c_str(), BookValues::Text(a, "Mean").c_str());
    return 1;
}

int Scripts::onStartElement(IProperties& a)
{
    auto* root = dynamic_cast<ZelkorBook*>(getParentHandler());
    if (!root)
        return 0;
    // A script of another class is replaced as well, which makes the static_cast below valid.
    if (!dynamic_cast<CTaskScript*>(root->GetScript()))
        root->SetScript(new CTaskScript);
    auto* suite = static_cast<CTaskScript*>(root->GetScript());
    for (const std::string& piece : BookValues::SplitAtCommas(BookValues::Text(a, "CalcSequence")))
        suite->addCalcSequence(piece);
    return 1;
}

int Script::onStartElement(IProperties& a)
{
    m_text.Reset();
    auto* root = dynamic_cast<ZelkorBook*>(getParentHandler("ZelkorBook"));
    if (!root || !dynamic_cast<CTaskScript*>(root->GetScript()))
        return 0;
    m_strTableID = BookValues::Text(a, "TableID");
    m_nType = BookValues::Int(a, "Type", -1);
    m_nLanguage = BookValues::Int(a, "Language", 0);
    return 1;
}

int Script::onEndElement()
{
    auto* root = dynamic_cast<ZelkorBook*>(getParentHandler("ZelkorBook"));
    auto* suite = root ? dynamic_cast<CTaskScript*>(root->GetScript()) : nullptr;
    if (suite) {
        const std::string text = m_text.TakeText();
        // Type alone picks the slot. A missing Type was read as -1 and stores nothing; types 2, 3
        // and 4 disregard m_strTableID.
        switch (m_nType) {
        case 0: suite->setCalcScript(m_strTableID.c_str(), text.c_str()); break;
        case 1: suite->setAuditScript(m_strTableID.c_str(), text.c_str()); break;
        case 2: suite->setCalcScript("", text.c_str()); break;
        case 3: suite->setAuditScript("", text.c_str()); break;
        case 4: suite->setCommonScript(text.c_str()); break;
        default: break;
        }
    }
    m_text.Reset();
    return 1;
}

}  // namespace nsSAXZelkorBook
