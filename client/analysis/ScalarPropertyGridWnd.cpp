/*
 * Shows the properties of one indicator node and writes edits back to it. The constructor creates
 * the rows, ShowNode fills them from the node's properties, and OnItemChanged stores a changed row
 * under its property key and then calls the change handler. The item numbers 285 to 289 tie the
 * three together, so a new row needs its number in each of them.
 */
#include "client/analysis/ScalarPropertyGridWnd.h"

namespace Quarne {

ScalarPropertyGridWnd::ScalarPropertyGridWnd(QWidget* parent) : PropertyGrid(parent)
{
    setObjectName(QStringLiteral("59650"));
    PropertyGridItem* category = AddCategory(QStringLiteral("指标属性"));
    category->SetReadOnly(true);
    (void)AddItem(category, 285, PropertyGridItem::Text, QStringLiteral("名    称"));
    (void)AddItem(category, 286, PropertyGridItem::Text, QStringLiteral("表 达 式"));
    PropertyGridItem* type = AddItem(category, 287, PropertyGridItem::List, QStringLiteral("数据类型"));
    type->SetChoices({QStringLiteral("文本"), QStringLiteral("数值"), QStringLiteral("日期")});
    type->SetDescription(QStringLiteral("指标类型：分为文本型、数值型和日期型。"));
    (void)AddItem(category, 288, PropertyGridItem::Text, QStringLiteral("文本长度"));
    (void)AddItem(category, 289, PropertyGridItem::Text, QStringLiteral("小数位数"));
    onValueChanged = [this](PropertyGridItem& item) { OnItemChanged(item); };
}

void ScalarPropertyGridWnd::ShowNode(ITreeNodeBuilder::Node* node)
{
    // The node is kept by pointer and not owned: it must outlive its display, or ShowNode(nullptr)
    // must be called first. After a null the old texts stay visible, but OnItemChanged ignores
    // edits.
    m_pNode = node;
    if (node == nullptr)
        return;
    const Properties& p = node->properties;
    // A node without "nodeType" also counts as a catalog; its expression, length and decimals are
    // then locked, while its name stays editable.
    const bool catalog = p.GetInt("nodeType", -1) == -1;
    const int dataType = p.GetInt("dataType", 0);
    FindItem(285)->SetValue(QString::fromStdString(p.GetString("label", "")));
    FindItem(286)->SetValue(QString::fromStdString(p.GetString("expression", "")));
    FindItem(286)->SetReadOnly(catalog);
    // 1 is a number and 3 a date; any other value, or none, shows as text. Decimals can be edited
    // for numbers alone.
    FindItem(287)->SetValue(dataType == 1 ? QStringLiteral("数值") : dataType == 3 ? QStringLiteral("日期")
                                                                              : QStringLiteral("文本"));
    FindItem(288)->SetValue(QString::fromStdString(p.GetString("textLen", "10")));
    FindItem(288)->SetReadOnly(catalog);
    FindItem(289)->SetValue(QString::fromStdString(p.GetString("decimal", "0")));
    FindItem(289)->SetReadOnly(catalog || dataType != 1);
}

void ScalarPropertyGridWnd::OnItemChanged(PropertyGridItem& item)
{
    if (m_pNode == nullptr)
        return;
    const std::string value = item.GetValue().toStdString();
    const char* key = nullptr;
    switch (item.GetID()) {
    case 285: key = "label"; m_pNode->name = value; break;
    case 286: key = "expression"; break;
    case 288: key = "textLen"; break;
    case 289: key = "decimal"; break;
    default: return;  // the data type is shown only
    }
    m_pNode->properties.SetString(key, value.c_str());
    if (m_onChange)
        m_onChange();
}

}  // namespace Quarne
