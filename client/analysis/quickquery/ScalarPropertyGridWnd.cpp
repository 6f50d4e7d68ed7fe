/*
 * Builds a grid of five rows, ids 285 to 289, fills them from one tree node's properties and
 * writes edits back as strings. The ids tie the steps together: InitGrid creates the rows,
 * ShowNode finds them and OnGridNotify turns an id back into a property key. The node is held by
 * bare pointer, so it must stay alive while it is shown here.
 */
#include "client/analysis/quickquery/ScalarPropertyGridWnd.h"

#include "platform/ui/qt/PropertyGrid.h"

namespace Quarne {

ScalarPropertyGridWnd::ScalarPropertyGridWnd(QWidget* parent) : CPropertyGridWnd(parent)
{
    setObjectName(QStringLiteral("59650"));
}

bool ScalarPropertyGridWnd::InitGrid()
{
    PropertyGrid& grid = *m_pGrid;
    PropertyGridItem* category = grid.AddCategory(QStringLiteral("指标属性"));
    category->SetReadOnly(true);
    (void)grid.AddItem(category, 285, PropertyGridItem::Text, QStringLiteral("名    称"));
    (void)grid.AddItem(category, 286, PropertyGridItem::Text, QStringLiteral("表 达 式"));
    PropertyGridItem* type = grid.AddItem(category, 287, PropertyGridItem::List, QStringLiteral("数据类型"));
    type->SetChoices({QStringLiteral("文本"), QStringLiteral("数值"), QStringLiteral("日期")});
    type->SetDescription(QStringLiteral("指标类型：分为文本型、数值型和日期型。"));
    (void)grid.AddItem(category, 288, PropertyGridItem::Text, QStringLiteral("文本长度"));
    (void)grid.AddItem(category, 289, PropertyGridItem::Text, QStringLiteral("小数位数"));
    return true;
}

void ScalarPropertyGridWnd::ShowNode(ITreeNodeBuilder::Node* node)
{
    // Stored before the check, so a null node leaves the old texts standing but makes OnGridNotify
    // drop later edits.
    m_pNode = node;
    if (node == nullptr || m_pGrid == nullptr)
        return;
    PropertyGrid& grid = *m_pGrid;
    const Properties& p = node->properties;
    // A node without a nodeType counts as a catalog too, -1 being the default: its label stays
    // editable while expression, length and decimals are locked.
    const bool catalog = p.GetInt("nodeType", -1) == -1;
    const int dataType = p.GetInt("dataType", 0);
    grid.FindItem(285)->SetValue(QString::fromStdString(p.GetString("label", "")));
    grid.FindItem(286)->SetValue(QString::fromStdString(p.GetString("expression", "")));
    grid.FindItem(286)->SetReadOnly(catalog);
    grid.FindItem(287)->SetValue(dataType == 1 ? QStringLiteral("数值") : dataType == 3 ? QStringLiteral("日期")
                                                                              : QStringLiteral("文本"));
    grid.FindItem(288)->SetValue(QString::fromStdString(p.GetString("textLen", "10")));
    grid.FindItem(288)->SetReadOnly(catalog);
    grid.FindItem(289)->SetValue(QString::fromStdString(p.GetString("decimal", "0")));
    // Decimals open only for dataType 1; a missing type reads as 0, shows as text and keeps them
    // locked.
    grid.FindItem(289)->SetReadOnly(catalog || dataType != 1);
}

long ScalarPropertyGridWnd::OnGridNotify(int code, PropertyGridItem* item)
{
    if (code != GRID_ITEM_VALUE_CHANGED || item == nullptr || m_pNode == nullptr)
        return 0;
    const std::string value = item->GetValue().toStdString();
    const char* key = nullptr;
    switch (item->GetID()) {
    case 285: key = "label"; m_pNode->name = value; break;
    case 286: key = "expression"; break;
    case 288: key = "textLen"; break;
    case 289: key = "decimal"; break;
    default: return 0;  // the data type is shown only
    }
    m_pNode->properties.SetString(key, value.c_str());
    if (m_onChange)
        m_onChange();
    return 0;
}

}  // namespace Quarne
