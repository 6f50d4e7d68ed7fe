/*
 * Keeps the named formula sets of the first script-suite format: a properties file holds the list
 * of set names and the current one, and each set lies in its own file under the same base path.
 * Adding, deleting or selecting a set changes the settings in memory, writes them with saveProps
 * and puts the earlier copy back when the write fails, so memory and file stay in step. Set files
 * are written through WriteSetFile, and the virtual WriteEmptySet lets a derived manager create
 * new sets in its own format while sharing the list handling. Failed reads and writes of files
 * leave their reason in m_strLastError.
 */
#include "report/formulaset/FormulaSetManagerLocal.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include <boost/regex.hpp>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/xml/TaskScript.h"

namespace {

constexpr const char* kFormulaSetsKey = "formula.sets";
constexpr const char* kCurrentKey = "current";

std::string JoinFormulaSets(const std::vector<std::string>& names)
{
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i)
        joined += (i ? "," : "") + names[i];
    return joined;
}

}  // namespace

CFormulaSetManagerLocal::CFormulaSetManagerLocal()
{
    // An unreadable list file leaves the settings empty.
    (void)m_props.Load(getPropFilePath().c_str());
    std::string sets;
    m_props.Lookup(kFormulaSetsKey, sets);
    // The default set is always listed; the change stays in memory until
    // the next write.
    if (sets.empty())
        m_props.SetString(kFormulaSetsKey, DEFAULT_FORMULASET.c_str());
    else if (sets.find(DEFAULT_FORMULASET) == std::string::npos)
        m_props.SetString(kFormulaSetsKey, (sets + "," + DEFAULT_FORMULASET).c_str());
}

CFormulaSetManagerLocal::~CFormulaSetManagerLocal() = default;

std::string CFormulaSetManagerLocal::getPropFilePath() const
{
    return Path::Resolve(Path::Join(m_basePath, "formulaset.properties")).string();
}

std::string CFormulaSetManagerLocal::SetFilePath(const std::string& name)
{
    return Path::Resolve(Path::Join(m_basePath, name + ".formulas")).string();
}

bool CFormulaSetManagerLocal::SetFileExists(const std::string& name)
{
    // With the error code, exists gives false on a failed check instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(SetFilePath(name), ec);
}

void CFormulaSetManagerLocal::getFormulaSets(std::vector<std::string>& names)
{
    names.clear();
    std::string sets;
    if (!m_props.Lookup(kFormulaSetsKey, sets))
        return;
    // Blanks around a comma belong to the separator, so "a , b,c" gives a, b and c.
    static const boost::regex kSeparator("\\s*,\\s*");
    boost::smatch match;
    auto from = sets.cbegin();
    while (boost::regex_search(from, sets.cend(), match, kSeparator)) {
        names.emplace_back(from, match[0].first);
        from = match[0].second;
    }
    // The rest after the last comma, or the whole text when there is none. At least one piece is
    // therefore in the list, which the call of front below relies on.
    names.emplace_back(from, sets.cend());
    // Empty pieces between two commas stay; one at the very start or end goes.
    if (names.front().empty())
        names.erase(names.begin());
    // An empty value yields one empty piece, which the step above has just removed; back must not
    // be called on the empty list that remains.
    if (!names.empty() && names.back().empty())
        names.pop_back();
}

std::string CFormulaSetManagerLocal::getCurrentFormulaSet()
{
    return m_props.GetString(kCurrentKey, DEFAULT_FORMULASET.c_str());
}

bool CFormulaSetManagerLocal::CheckName(const std::string& name)
{
    if (IsValidFormulaSetName(name))
        return true;
    m_strLastError = "公式方案名称不合法!";
    MessageBox(m_strLastError);
    return false;
}

bool CFormulaSetManagerLocal::saveProps()
{
    const std::string path = getPropFilePath();
    if (m_props.Save(path.c_str()))
        return true;
    m_strLastError = Format("保存文件%s失败!", path.c_str());
    MessageBox(m_strLastError);
    return false;
}

bool CFormulaSetManagerLocal::setCurrentFormulaSet(const char* name)
{
    // A null name turns into an empty one and is left to CheckName.
    const std::string set = name ? name : "";
    if (!CheckName(set))
        return false;
    const Properties before = m_props;
    m_props.SetString(kCurrentKey, set.c_str());
    if (saveProps())
        return true;
    m_props = before;
    return false;
}

bool CFormulaSetManagerLocal::addFormulaSet(std::string name)
{
    if (!CheckName(name))
        return false;
    // A set file that already exists keeps its formulas and is merely listed again. A new file is
    // written before the list, so a set whose file could not be created does not get listed.
    if (!SetFileExists(name) && !WriteEmptySet(name))
        return false;
    const Properties before = m_props;
    // Unlisted first, so that a name is never listed twice.
    std::vector<std::string> names;
    getFormulaSets(names);
    if (const auto it = std::find(names.begin(), names.end(), name); it != names.end()) {
        names.erase(it);
        m_props.SetString(kFormulaSetsKey, JoinFormulaSets(names).c_str());
    }
    // The name goes to the end even if it was listed before: adding a to "a,b" gives "b, a".
    // getFormulaSets drops the blank after the comma when it reads the list back.
    std::string sets;
    if (m_props.Lookup(kFormulaSetsKey, sets))
        m_props.SetString(kFormulaSetsKey, (sets + ", " + name).c_str());
    else
        m_props.SetString(kFormulaSetsKey, name.c_str());
    if (saveProps())
        return true;
    m_props = before;
    return false;
}

// Takes the name off the list and leaves the set's file alone, so adding the same name later
// brings the old formulas back. An unlisted name gives false without a message.
bool CFormulaSetManagerLocal::deleteFormulaSet(std::string name)
{
    std::vector<std::string> names;
    getFormulaSets(names);
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return false;
    names.erase(it);
    const Properties before = m_props;
    m_props.SetString(kFormulaSetsKey, JoinFormulaSets(names).c_str());
    if (saveProps())
        return true;
    m_props = before;
    return false;
}

bool CFormulaSetManagerLocal::WriteSetFile(const std::string& name, const std::function<bool(std::ostream&)>& write)
{
    const std::string path = SetFilePath(name);
    std::string error;
    if (AtomicFile::Save(path, write, &error))
        return true;
    MessageBox(Format("保存文件%s失败!", path.c_str()));
    // The writer's reason, when it gave one, says more than the message.
    m_strLastError = error.empty() ? Format("保存文件%s失败!", path.c_str()) : error;
    return false;
}

bool CFormulaSetManagerLocal::WriteEmptySet(const std::string& name)
{
    CTaskScript suite;
    suite.setName(name.c_str());
    // addFormulaSet reaches this through the virtual call, so the derived manager's version
    // decides the format of a new file.
    return WriteSetFile(name, [&](std::ostream& out) { return suite.saveXml(out); });
}

std::unique_ptr<CTaskScript> CFormulaSetManagerLocal::loadFormulaSet(std::string name)
{
    if (!IsValidFormulaSetName(name)) {
        m_strLastError = "公式方案名称不合法!";
        return nullptr;
    }
    auto suite = std::make_unique<CTaskScript>();
    // A missing file is no error: the check falls through and the caller gets an empty suite.
    if (SetFileExists(name) && !suite->loadXml(SetFilePath(name).c_str())) {
        // Handing out an empty suite would let the next save write over the
        // formulas the file still holds.
        m_strLastError = suite->GetLastError();
        return nullptr;
    }
    // Set after loading, so that the name asked for wins over the one stored in the file.
    suite->setName(name.c_str());
    m_strLastError.clear();
    return suite;
}

bool CFormulaSetManagerLocal::saveFormulaSet(std::string name, CTaskScript* suite)
{
    if (!CheckName(name))
        return false;
    if (!suite)
        return false;
    std::string reason;
    const bool ok = WriteSetFile(name, [&](std::ostream& out) {
        const bool written = suite->saveXml(out);
        // Taken right after writing, inside the callback. If the callback does not run, reason
        // stays empty and the text set by WriteSetFile is kept.
        reason = suite->GetLastError();
        return written;
    });
    if (!ok && !reason.empty())
        m_strLastError = reason;
    return ok;
}
