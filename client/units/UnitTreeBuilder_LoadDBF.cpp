/*
 * Turns the records of an open DBF file into unit nodes and links them by parent code. Build
 * resolves the configured field names to field positions once, walks the records from first to
 * last, and links only afterwards, as a parent may stand later in the file than its child.
 * SetDBFFile has to come before Build, or the tree stays empty.
 */
#include "client/units/UnitTreeBuilder_LoadDBF.h"

#include "dbf/DbaseFile.h"
#include "platform/text/Text.h"
#include "table/IProperties.h"

namespace {

// A field's text without the blanks that pad it to its width.
std::string DbfFieldText(DfDbaseFile& file, int field)
{
    std::string value;
    if (field < 0 || file.GetFieldValue(field, value) != 1)
        return {};
    const auto end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
    return value;
}

}  // namespace

void CUnitTreeBuilder_LoadDBF::Build()
{
    m_nodes.Clear();
    if (!m_pFile || !m_pSettings)
        return;
    const std::string idField = m_pSettings->GetString(m_strPrefix + ".UnitIDField", "");
    const std::string nameField = m_pSettings->GetString(m_strPrefix + ".UnitNameField", "");
    const std::string parentField = m_pSettings->GetString(m_strPrefix + ".UnitParentField", "");
    const int id = idField.empty() ? -1 : m_pFile->GetFieldOrder(idField);
    const int name = nameField.empty() ? -1 : m_pFile->GetFieldOrder(nameField);
    const int parent = parentField.empty() ? -1 : m_pFile->GetFieldOrder(parentField);
    const int fallback = m_pFile->GetFieldOrder("P_PARENT");
    // Without the configured fields no record makes a node.
    if (id < 0 || name < 0)
        return;
    for (int ok = m_pFile->MoveFirst(); ok && !m_pFile->IsEOF(); ok = m_pFile->MoveNext()) {
        auto node = std::make_unique<Node>();
        node->code = DbfFieldText(*m_pFile, id);
        node->name = DbfFieldText(*m_pFile, name);
        // The parent "123456789" becomes "1234567899"; one of another length, or one taken from
        // P_PARENT, stays as read.
        if (parent >= 0) {
            node->parentCode = DbfFieldText(*m_pFile, parent);
            if (node->parentCode.empty() && fallback >= 0)
                node->parentCode = DbfFieldText(*m_pFile, fallback);
            else if (Text::GbkLength(node->parentCode) == 9)
                node->parentCode += "9";
        }
        // A copy, because the node that holds the code is moved in the same call.
        const std::string key = node->code;
        (void)m_nodes.Insert(key, std::move(node));
    }
    m_nodes.LinkByParentKey();
}
