// Finding a unit by a pattern over its key or name: the modeless find
// dialog, its find-next requests and the two searches with their cursors.
// Patterns are Perl expressions over UTF-8 (a Chinese character is one
// character); an invalid one is reported, never thrown out of the handler.

#include <memory>

#include <boost/regex/icu.hpp>

#include <QRect>
#include <QScreen>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/FindReplaceDialog.h"

namespace {

// The compiled pattern, or null after the message.
std::unique_ptr<boost::u32regex> CompileUnitPattern(const std::string& text, bool matchCase)
{
    try {
        const boost::regex_constants::syntax_option_type flags =
            matchCase ? boost::regex_constants::perl : boost::regex_constants::perl | boost::regex_constants::icase;
        return std::make_unique<boost::u32regex>(boost::make_u32regex(text, flags));
    } catch (const std::exception&) {
        (void)MessageBox(Format("查找内容不是有效的正则表达式: %s", text.c_str()), {}, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
}

bool UnitTextMatches(const std::string& value, const boost::u32regex& pattern)
{
    if (value.empty())
        return false;
    try {
        return boost::u32regex_search(value, pattern);
    } catch (const std::exception&) {
        // Too complex to finish, or not UTF-8: no match.
        return false;
    }
}

// Walks the list from the cursor in the direction; the index of the first
// node whose field matches, or -1.
int SearchUnitNodes(const std::vector<std::pair<std::string, std::string>>& nodes, int& cursor, bool down, bool byName,
                    const boost::u32regex& pattern)
{
    const int count = static_cast<int>(nodes.size());
    if (cursor < 0 || cursor >= count)
        cursor = down ? 0 : count - 1;
    for (int tried = 0; tried < count; ++tried) {
        const int index = cursor;
        cursor += down ? 1 : -1;
        if (UnitTextMatches(byName ? nodes[index].second : nodes[index].first, pattern))
            return index;
        if (cursor < 0 || cursor >= count)
            cursor = down ? 0 : count - 1;
    }
    return -1;
}

// In the middle of the owner, or of the screen without one.
void CentreOnOwner(QWidget& dialog, QWidget* owner)
{
    dialog.adjustSize();
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen* screen = dialog.screen())
        area = screen->availableGeometry();
    if (area.isValid())
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

}  // namespace

void CQuorbinDoc::OnFindUnit()
{
    m_nKeyCursor = 0;
    m_nNameCursor = 0;
    CloseFindDialog();
    if (IUnitTreeBuilder* builder = GetUnitTreeBuilder()) {
        std::vector<ITreeNodeBuilder::Node*> nodes;
        builder->GetAllNodes(nodes);
        for (const ITreeNodeBuilder::Node* node : nodes)
            if (node)
                m_searchList.emplace_back(node->code, node->name);
    }
    // The main window owns the dialog: it stays above it and goes with it.
    QWidget* owner = m_pHost ? m_pHost->GetMainWindow() : nullptr;
    m_pFindDialog = new CFindReplaceDialog(owner);
    // The owner may delete the dialog first, when the program ends.
    QObject::connect(m_pFindDialog, &QObject::destroyed, [this, dialog = m_pFindDialog] {
        if (m_pFindDialog == dialog)
            m_pFindDialog = nullptr;
    });
    if (!m_pFindDialog->Create("", CFindReplaceDialog::FR_DOWN, [this] { OnFindUnitMessage(); }))
        return;
    m_pFindDialog->setWindowTitle(QStringLiteral("查找单位"));
    CentreOnOwner(*m_pFindDialog, owner);
}

void CQuorbinDoc::OnFindUnitMessage()
{
    CFindReplaceDialog* dialog = m_pFindDialog;
    if (!dialog)
        return;
    if (dialog->IsTerminating()) {
        // Deleted later, perhaps after the document: it forgets the document.
        QObject::disconnect(dialog, &QObject::destroyed, nullptr, nullptr);
        m_pFindDialog = nullptr;
        dialog->deleteLater();
        return;
    }
    if (!dialog->FindNext())
        return;
    const std::string text(Text::Trim(dialog->GetFindString()));
    if (text.empty())
        return;
    if (!FindUnitByKey(text, dialog->MatchCase(), dialog->SearchDown()))
        (void)FindUnitByName(text, dialog->MatchCase(), dialog->SearchDown());
}

bool CQuorbinDoc::FindUnitByKey(const std::string& text, bool matchCase, bool down)
{
    const auto pattern = CompileUnitPattern(text, matchCase);
    if (!pattern || m_searchList.empty())
        return false;
    const int found = SearchUnitNodes(m_searchList, m_nKeyCursor, down, false, *pattern);
    if (found < 0)
        return false;
    (void)ShowFoundUnit(m_searchList[found].first);
    return true;
}

bool CQuorbinDoc::FindUnitByName(const std::string& text, bool matchCase, bool down)
{
    const auto pattern = CompileUnitPattern(text, matchCase);
    if (!pattern || m_searchList.empty())
        return false;
    const int found = SearchUnitNodes(m_searchList, m_nNameCursor, down, true, *pattern);
    if (found < 0)
        return false;
    (void)ShowFoundUnit(m_searchList[found].first);
    return true;
}

void CQuorbinDoc::CloseFindDialog()
{
    delete m_pFindDialog;
    m_pFindDialog = nullptr;
    m_searchList.clear();
}

bool CQuorbinDoc::ShowFoundUnit(const std::string& key)
{
    // Leaving the unit must not lose its edits; Cancel keeps it.
    if (!SaveModifiedUnit())
        return false;
    SetAddingUnit(0);
    SetCurrentUnitKey(key);
    ClearAllTables();
    (void)LoadUnitData();
    UpdateAllViews(nullptr, 3);
    (void)SendToUnitPanes(1127, 0, 0);
    return true;
}
