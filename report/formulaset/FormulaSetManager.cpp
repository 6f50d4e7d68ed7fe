/*
 * Holds what the formula-set managers share: the folder, the default set name, the name check and
 * the factory that picks a manager by kind. The check works byte by byte and needs no file access.
 */
#include "report/formulaset/FormulaSetManager.h"

#include "report/formulaset/FormulaSetManagerNew.h"

std::string CFormulaSetManager::m_basePath;
const std::string CFormulaSetManager::DEFAULT_FORMULASET = "默认公式方案";

CFormulaSetManager::~CFormulaSetManager() = default;

bool CFormulaSetManager::IsValidFormulaSetName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    auto edge = [](char c) {
        return c == '.' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    // The empty name was refused above, so front() and back() are defined here.
    if (edge(name.front()) || edge(name.back()))
        return false;
    for (const char ch : name) {
        // Where char is signed, the bytes of a Chinese name such as the default one would be
        // negative and fail the control-character test below without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case '/': case '\\': case ',': case '=': case ':':
        case '<': case '>': case '|': case '*': case '?': case '"':
            return false;
        default:
            break;
        }
    }
    return true;
}

CFormulaSetManagerFactory::~CFormulaSetManagerFactory() = default;

std::unique_ptr<CFormulaSetManagerFactory> CFormulaSetManagerFactory::getInstance()
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<CFormulaSetManagerFactory>(new CFormulaSetManagerFactory);
}

std::unique_ptr<CFormulaSetManager> CFormulaSetManagerFactory::getFormulaSetManager(int kind)
{
    switch (kind) {
    case 0:
        return std::unique_ptr<CFormulaSetManager>(new CFormulaSetManagerLocal);
    case 1:
        return std::unique_ptr<CFormulaSetManager>(new CFormulaSetManagerNew);
    default:
        return nullptr;
    }
}
