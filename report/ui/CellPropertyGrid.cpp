/*
 * Builds a property grid for table cells and fills it from the selection.
 * UpdatePropertyGridContent creates the items once, then has one method per page show the anchor
 * cell, found from the focus, and reset items in which other selected cells differ;
 * DataTypeChanged and InputModeChanged then settle the locks. The numeric item IDs tie everything
 * together: creating, filling, locking and applying a change all find an item by its ID. Changes
 * travel back from the grid's callback through OnGridNotify, using the table and dictionary
 * pointers kept from the last update.
 */
#include "report/ui/CellPropertyGrid.h"

#include <QVBoxLayout>

#include "platform/ui/qt/PropertyGrid.h"
#include "reportengine/ReportEngine.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Diction.h"
#include "table/Table.h"

// The index of a text is the aggregate number of a cell, for reading and for writing alike, so
// reordering the list would change what existing cells mean.
const QStringList& CellPropertyAggregateTexts()
{
    static const QStringList texts{QString::fromUtf8("求总和"), QString::fromUtf8("平均值"), QString::fromUtf8("数量"),
                                   QString::fromUtf8("最大值"), QString::fromUtf8("最小值"), QString::fromUtf8("最后取值")};
    return texts;
}

namespace {

using Kind = PropertyGridItem::Kind;

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// The captions of the items, by item ID.
QString Caption(int id)
{
    switch (id) {
    case 129: return Q("数值类型");
    case 130: return Q("宽度");
    case 131: return Q("等宽检查");
    case 135: return Q("文本属性");
    case 136: return Q("小数位数");
    case 137: return Q("千分位");
    case 138: return Q("显示0值");
    case 139: return Q("变长文本");
    case 140: return Q("数值属性");
    case 141: return Q("单元格描述");
    case 142: return Q("存储到数据库");
    case 143: return Q("参与精度转换");
    case 144: return Q("参与单位汇总");
    case 145: return Q("单元格名称");
    case 146: return Q("录入方式");
    case 147: return Q("使用代码字典");
    case 148: return Q("代码字典显示方式");
    case 149: return Q("上边框宽度");
    case 151: return Q("右边框宽度");
    case 153: return Q("下边框宽度");
    case 155: return Q("左边框宽度");
    case 156: return Q("边框颜色");
    case 157: return Q("水平对齐");
    case 158: return Q("垂直对齐");
    case 159: return Q("字体");
    case 160: return Q("背景颜色");
    case 163: return Q("填充方向");
    case 164: return Q("自动折行");
    case 165: return Q("缩小字体填充");
    case 166: return Q("聚集属性");
    case 169: return Q("填充是否合并");
    default: return QString::number(id);
    }
}

const ZelkorTable::CellStyle& StyleOf(const CCell& cell)
{
    // Cells without a style share one default object, static so that the returned reference
    // outlives the call.
    static const ZelkorTable::CellStyle plain;
    return cell.GetStyle() ? *cell.GetStyle() : plain;
}

// The effective cells of the selected range, row by row, left to right.
std::vector<CCell*> EffectiveSelectedCells(CTable* table)
{
    std::vector<CCell*> cells;
    const CRect range = table->m_SelectedRange;
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column) {
            if (table->GetCellPtr(row, column) == nullptr)
                continue;
            CCell& cell = table->GetCell(row, column);
            if (cell.IsEffective())
                cells.push_back(&cell);
        }
    }
    return cells;
}

// The point holds the column in x and the row in y, hence the swapped order in the calls. The
// result is null where no cell is; UpdatePropertyGridContent checks that before it calls the page
// methods, which dereference it without a test.
CCell* AnchorCell(CTable* table)
{
    const CPoint anchor = table->GetMappingBox(table->m_FocusCell);
    return table->GetCellPtr(anchor.y, anchor.x) ? &table->GetCell(anchor.y, anchor.x) : nullptr;
}

// Types other than 0 and 3 all count as numbers.
QString DataTypeText(int type)
{
    return type == 0 ? Q("文本") : type == 3 ? Q("日期") : Q("数值");
}

// Multiplies in 64 bits so the product cannot overflow, then adds half the denominator away from
// zero to round to nearest: 5 * 96 / 72 is 6.67 and gives 7, and -5 gives -7. The denominator must
// be positive.
int MulDiv(int number, int numerator, int denominator)
{
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

CCellPropertyGrid::CCellPropertyGrid(QWidget* parent) : QWidget(parent), m_wndPropertyGrid(new PropertyGrid(this))
{
    m_wndPropertyGrid->setObjectName(QStringLiteral("1000"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wndPropertyGrid);
    // Value changes reported by the grid enter here; 3 is the one code OnGridNotify acts on.
    m_wndPropertyGrid->onValueChanged = [this](PropertyGridItem& item) { (void)OnGridNotify(3, &item); };
    SetGridTheme();
}

CCellPropertyGrid::~CCellPropertyGrid() = default;

void CCellPropertyGrid::SetGridTheme()
{
    // The toolkit's paint theme 2 is the platform's own look here.
}

PropertyGridItem* CCellPropertyGrid::Item(int id) const
{
    return m_wndPropertyGrid->FindItem(id);
}

void CCellPropertyGrid::SetReadOnly(int id, bool readOnly)
{
    if (PropertyGridItem* item = Item(id))
        item->SetReadOnly(readOnly);
}

void CCellPropertyGrid::CreateQueryProperty()
{
    PropertyGrid& grid = *m_wndPropertyGrid;
    PropertyGridItem* category = grid.AddCategory(Q("查询属性"));
    // The choices stand in display order, not by number: 纵向 has index 1 here but is written as 2,
    // and 横向 index 2 but is written as 1. Code must therefore map them by text, never by position.
    grid.AddItem(category, 163, Kind::List, Caption(163), Q("无"))->SetChoices({Q("无"), Q("纵向"), Q("横向")});
    grid.AddItem(category, 166, Kind::List, Caption(166), Q("求总和"))->SetChoices(CellPropertyAggregateTexts());
    grid.AddItem(category, 169, Kind::List, Caption(169), Q("是"))->SetChoices({Q("是"), Q("否")});
}

// The nesting is for display: 131 hangs under the width, 136 to 138 under group 140 and 139 under
// group 135, while the other methods reach each item directly by ID.
void CCellPropertyGrid::CreateCellDataProperty()
{
    PropertyGrid& grid = *m_wndPropertyGrid;
    PropertyGridItem* content = grid.AddCategory(Q("内容"));
    PropertyGridItem* type = grid.AddItem(content, 129, Kind::List, Caption(129), Q("文本"));
    type->SetChoices({Q("文本"), Q("数值"), Q("日期")});
    type->SetDescription(Q("单元格类型：分为文本型、数值型和日期型。"));
    PropertyGridItem* width = grid.AddItem(content, 130, Kind::Number, Caption(130), QStringLiteral("10"));
    width->SetDescription(Q("单元格宽度，默认宽度为10"));
    grid.AddItem(width, 131, Kind::Bool, Caption(131), Q("假"));
    PropertyGridItem* numeric = grid.AddItem(content, 140, Kind::Group, Caption(140));
    grid.AddItem(numeric, 136, Kind::Number, Caption(136), QStringLiteral("0"));
    grid.AddItem(numeric, 137, Kind::Bool, Caption(137), Q("假"));
    grid.AddItem(numeric, 138, Kind::Bool, Caption(138), Q("假"));
    PropertyGridItem* text = grid.AddItem(content, 135, Kind::Group, Caption(135));
    grid.AddItem(text, 139, Kind::Bool, Caption(139), Q("假"));

    PropertyGridItem* store = grid.AddCategory(Q("存储"));
    grid.AddItem(store, 145, Kind::Text, Caption(145));
    grid.AddItem(store, 141, Kind::Text, Caption(141));
    grid.AddItem(store, 142, Kind::Bool, Caption(142), Q("假"));
    grid.AddItem(store, 143, Kind::Bool, Caption(143), Q("假"));
    grid.AddItem(store, 144, Kind::Bool, Caption(144), Q("假"));
}

void CCellPropertyGrid::CreateCellFormatProperty()
{
    PropertyGrid& grid = *m_wndPropertyGrid;
    PropertyGridItem* input = grid.AddCategory(Q("录入方式"));
    PropertyGridItem* mode = grid.AddItem(input, 146, Kind::List, Caption(146), Q("编辑框"));
    mode->SetChoices({Q("编辑框"), Q("组合框")});
    mode->SetDescription(Q("录入形式分为编辑框和组合框两种方式"));
    // Starts without choices, since they depend on the dictionary factory; SetInputModePage sets
    // them on each update that has one.
    grid.AddItem(input, 147, Kind::List, Caption(147))->SetDescription(Q("请选择使用的代码字典!"));
    grid.AddItem(input, 148, Kind::List, Caption(148), Q("代码"))->SetChoices({Q("代码"), Q("含义"), Q("代码及含义")});

    PropertyGridItem* format = grid.AddCategory(Q("格式"));
    grid.AddItem(format, 157, Kind::List, Caption(157))->SetChoices({Q("左对齐"), Q("居中"), Q("右对齐")});
    grid.AddItem(format, 158, Kind::List, Caption(158))->SetChoices({Q("顶对齐"), Q("居中"), Q("底对齐")});
    grid.AddItem(format, 159, Kind::Font, Caption(159));
    grid.AddItem(format, 160, Kind::Colour, Caption(160))->SetColour(0);
    grid.AddItem(format, 165, Kind::Bool, Caption(165), Q("假"));
    grid.AddItem(format, 164, Kind::Bool, Caption(164), Q("假"));

    PropertyGridItem* border = grid.AddCategory(Q("边框"));
    // 无 stands for a border that is not displayed; the rest are line widths as text, the form
    // SetBorderPage fills in and ApplyKeys writes.
    const QStringList widths{Q("无"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    for (int id : {149, 151, 153, 155})
        grid.AddItem(border, id, Kind::List, Caption(id), QStringLiteral("1"))->SetChoices(widths);
    grid.AddItem(border, 156, Kind::Colour, Caption(156))->SetColour(0);
}

// Both pointers are kept for later edits, so the table and the dictionaries must live until
// another call replaces them. With a null table, or no cell at the anchor, the items keep what
// they showed before.
void CCellPropertyGrid::UpdatePropertyGridContent(CTable* table, ZelkorTable::DictionFactory* dicts, int query)
{
    m_pTable = table;
    m_pDictionFactory = dicts;
    m_nQuery = query;
    // The first call makes the items, even with a null table, and its `query` settles whether the
    // query category exists; later calls only refill.
    if (m_wndPropertyGrid->GetCategories().empty()) {
        if (query)
            CreateQueryProperty();
        CreateCellDataProperty();
        CreateCellFormatProperty();
    }
    if (m_pTable == nullptr)
        return;
    CCell* anchor = AnchorCell(m_pTable);
    if (anchor == nullptr)
        return;
    SetContentPage(m_pTable);
    SetStorePage(m_pTable);
    SetInputModePage(m_pTable);
    SetBorderPage(m_pTable);
    SetFontPage(m_pTable);
    // A grid made without the query category has no query items to fill.
    if (query && Item(163) != nullptr)
        SetQueryProperty(m_pTable);
    // Locking follows the pages because it depends on what they filled in: for text it reads the
    // input mode in item 146, and for numbers and dates it overwrites that mode. InputModeChanged
    // comes last and reads the same item.
    DataTypeChanged(DataTypeText(anchor->GetDataType()));
    if (anchor->GetInputType() == 0)
        InputModeChanged(Q("编辑框"));
    else if (anchor->GetInputType() == 2)
        InputModeChanged(Q("组合框"));
}

// Shows the anchor's values, then lets each differing cell reset an item. With thousands marks on
// in the anchor and off in one other cell, 137 ends as 假, so an unticked box can mean either off
// or mixed.
void CCellPropertyGrid::SetContentPage(CTable* table)
{
    const CCell& anchor = *AnchorCell(table);
    Item(129)->SetValue(DataTypeText(anchor.GetDataType()));
    Item(130)->SetNumber(anchor.GetTextWidth());
    Item(131)->SetBool(anchor.IsCheckWidth());
    Item(136)->SetNumber(anchor.GetDecimal());
    Item(137)->SetBool(anchor.IsThousand());
    Item(138)->SetBool(anchor.IsShowZero());
    Item(139)->SetBool(anchor.IsVarText());
    for (const CCell* cell : EffectiveSelectedCells(table)) {
        if (Item(130)->IsReadOnly() && cell->GetTextWidth() != Item(130)->GetNumber())
            Item(130)->SetNumber(0);
        if (cell->IsCheckWidth() != anchor.IsCheckWidth())
            Item(131)->SetBool(false);
        // 0 stands for mixed decimals and stays once set: an anchor with 2 and a cell with 3 give
        // 0, and a later cell with 2 differs from that and sets 0 again. A locked item keeps the
        // anchor's number.
        if (!Item(136)->IsReadOnly() && cell->GetDecimal() != Item(136)->GetNumber())
            Item(136)->SetNumber(0);
        if (cell->IsThousand() != anchor.IsThousand())
            Item(137)->SetBool(false);
        if (cell->IsShowZero() != anchor.IsShowZero())
            Item(138)->SetBool(false);
        if (cell->IsVarText() != anchor.IsVarText())
            Item(139)->SetBool(false);
    }
}

void CCellPropertyGrid::SetStorePage(CTable* table)
{
    const CCell& anchor = *AnchorCell(table);
    Item(145)->SetValue(QString::fromStdString(anchor.GetName()));
    Item(141)->SetValue(QString::fromStdString(anchor.GetDescription()));
    Item(142)->SetBool(anchor.IsStore() != 0);
    Item(143)->SetBool(anchor.IsPrecision() != 0);
    Item(144)->SetBool(anchor.IsSum() != 0);
    const std::vector<CCell*> cells = EffectiveSelectedCells(table);
    for (const CCell* cell : cells) {
        if ((cell->IsStore() != 0) != (anchor.IsStore() != 0))
            Item(142)->SetBool(false);
        if ((cell->IsPrecision() != 0) != (anchor.IsPrecision() != 0))
            Item(143)->SetBool(false);
        if ((cell->IsSum() != 0) != (anchor.IsSum() != 0))
            Item(144)->SetBool(false);
    }
    // With two or more effective cells, name and description show the anchor's and are locked,
    // because an edit goes to the whole range and would give every cell the same name.
    SetReadOnly(145, cells.size() > 1);
    SetReadOnly(141, cells.size() > 1);
}

void CCellPropertyGrid::SetInputModePage(CTable* table)
{
    const CCell& anchor = *AnchorCell(table);
    if (anchor.GetInputType() == 0)
        Item(146)->SetValue(Q("编辑框"));
    else if (anchor.GetInputType() == 2)
        Item(146)->SetValue(Q("组合框"));
    if (m_pDictionFactory) {
        std::vector<std::string> names;
        GetDictNameList(names);
        QStringList choices;
        QString remembered;
        for (const std::string& name : names) {
            if (name.empty())
                continue;
            choices << QString::fromStdString(name);
            ZelkorTable::Diction* diction = m_pDictionFactory->GetDiction(name.c_str());
            // The cell holds the dictionary's ID while the list shows names, so each name is
            // resolved to find the one with that ID. Without a match no value is set.
            if (diction && diction->GetID() == anchor.GetDictName())
                remembered = QString::fromStdString(name);
        }
        Item(147)->SetChoices(choices);
        if (!remembered.isEmpty())
            Item(147)->SetValue(remembered);
    }
    switch (anchor.GetDisplayType()) {
    case 0: Item(148)->SetValue(Q("代码")); break;
    case 1: Item(148)->SetValue(Q("含义")); break;
    case 2: Item(148)->SetValue(Q("代码及含义")); break;
    default: break;
    }
    // An anchor of some other input type is compared as 0, so when it is among the selected cells
    // it blanks the item itself. For numbers and dates DataTypeChanged later writes 编辑框 over the
    // blank.
    const int anchorInput = anchor.GetInputType() == 2 ? 2 : 0;
    for (const CCell* cell : EffectiveSelectedCells(table))
        if (cell->GetInputType() != anchorInput)
            Item(146)->SetValue(QString());
}

void CCellPropertyGrid::GetDictNameList(std::vector<std::string>& names)
{
    if (m_pDictionFactory == nullptr)
        return;
    const std::vector<ZelkorTable::Diction*> dictions = m_pDictionFactory->GetAllDictions();
    // Names keep the positions of their dictionaries; a null entry leaves an empty string, which
    // SetInputModePage skips.
    names.assign(dictions.size(), std::string());
    for (std::size_t i = 0; i < dictions.size(); ++i)
        if (dictions[i])
            names[i] = dictions[i]->GetName();
}

void CCellPropertyGrid::SetBorderPage(CTable* table)
{
    const CCell& anchor = *AnchorCell(table);
    const ZelkorTable::CellStyle& style = StyleOf(anchor);
    using Border = ZelkorTable::CellStyle::Border;
    // Member pointers pair each item with its side, so one loop serves all four sides for the
    // anchor and for the other cells.
    const std::pair<int, const Border& (ZelkorTable::CellStyle::*)() const> sides[] = {
        {149, &ZelkorTable::CellStyle::GetTopBorder},
        {151, &ZelkorTable::CellStyle::GetRightBorder},
        {153, &ZelkorTable::CellStyle::GetBottomBorder},
        {155, &ZelkorTable::CellStyle::GetLeftBorder}};
    for (const auto& [id, side] : sides) {
        const Border& border = (style.*side)();
        Item(id)->SetValue(border.Display ? QString::number(border.LineWidth) : Q("无"));
    }
    Item(156)->SetColour(anchor.GetLineColor());
    for (const CCell* cell : EffectiveSelectedCells(table)) {
        // A side is blanked when it is displayed in some cells and not in others; a difference in
        // width alone keeps the anchor's width.
        for (const auto& [id, side] : sides)
            if ((StyleOf(*cell).*side)().Display != (style.*side)().Display)
                Item(id)->SetValue(QString());
        if (cell->GetLineColor() != Item(156)->GetColour())
            Item(156)->SetColour(0);
    }
}

void CCellPropertyGrid::SetFontPage(CTable* table)
{
    const CCell& anchor = *AnchorCell(table);
    LogFont font = anchor.GetFont();
    // The cell's height is in points, the grid's in negative pixels at 96 per inch: 12 becomes
    // -16. ApplyKeys reverses this, so the two must change together.
    font.lfHeight = -MulDiv(font.lfHeight, 96, 72);
    // The anchor's font and text colour stand for the whole selection; the loop below does not
    // compare them.
    Item(159)->SetFont(font);
    Item(159)->SetFontColour(anchor.GetForeColor());
    Item(160)->SetColour(anchor.GetBackColor());
    Item(165)->SetBool(anchor.IsShrinkToFit());
    Item(164)->SetBool(anchor.IsWordBreak());
    switch (anchor.GetHoriAlign()) {
    case 0: Item(157)->SetValue(Q("左对齐")); break;
    case 1: Item(157)->SetValue(Q("居中")); break;
    case 2: Item(157)->SetValue(Q("右对齐")); break;
    default: break;
    }
    // The vertical numbers are 0, 4 and 8, not 0, 1 and 2 as for the horizontal ones; any other
    // number leaves the item unchanged.
    switch (anchor.GetVertAlign()) {
    case 0: Item(158)->SetValue(Q("顶对齐")); break;
    case 4: Item(158)->SetValue(Q("居中")); break;
    case 8: Item(158)->SetValue(Q("底对齐")); break;
    default: break;
    }
    for (const CCell* cell : EffectiveSelectedCells(table)) {
        if (cell->GetHoriAlign() != anchor.GetHoriAlign())
            Item(157)->SetValue(QString());
        if (cell->GetVertAlign() != anchor.GetVertAlign())
            Item(158)->SetValue(QString());
        // Mixed backgrounds show no text, and colour 0 becomes the value that later cells are
        // compared with.
        if (cell->GetBackColor() != Item(160)->GetColour()) {
            Item(160)->SetColour(0);
            Item(160)->SetValue(QString());
        }
        if (cell->IsShrinkToFit() != anchor.IsShrinkToFit())
            Item(165)->SetBool(false);
        if (cell->IsWordBreak() != anchor.IsWordBreak())
            Item(164)->SetBool(false);
    }
}

// The query items show the anchor alone; other selected cells are not compared.
void CCellPropertyGrid::SetQueryProperty(CTable* table)
{
    const CCell* anchor = AnchorCell(table);
    // Indexed by the cell's number, so 2 is 纵向. The bounds tests below keep an unknown number from
    // reading outside the list and leave the item as it was.
    static const QStringList fills{Q("无"), Q("横向"), Q("纵向")};
    const int fill = ReportEngine::GetCellFill(anchor);
    if (fill >= 0 && fill < fills.size())
        Item(163)->SetValue(fills[fill]);
    const int aggregate = ReportEngine::GetCellAggregate(anchor);
    if (aggregate >= 0 && aggregate < CellPropertyAggregateTexts().size())
        Item(166)->SetValue(CellPropertyAggregateTexts()[aggregate]);
    Item(169)->SetValue(ReportEngine::GetCellMerge(anchor) ? Q("是") : Q("否"));
}

// Runs at the end of an update and when ApplyKeys handles a new type. A text that is none of the
// three types is shown but changes no locks.
void CCellPropertyGrid::DataTypeChanged(const QString& text)
{
    Item(129)->SetValue(text);
    const bool numeric = text == Q("数值"), date = text == Q("日期"), plain = text == Q("文本");
    if (!numeric && !date && !plain)
        return;
    // Each lock is set both ways, so going from number to date locks 136 to 138, 143 and 144, and
    // going back opens them again.
    for (int id : {136, 137, 138, 143, 144})
        SetReadOnly(id, !numeric);
    SetReadOnly(139, !plain);
    SetReadOnly(130, date);
    SetReadOnly(131, date);
    if (plain) {
        SetReadOnly(146, false);
        // The dictionary items follow the mode now shown. A mixed selection leaves it blank, which
        // is not 组合框, so both are locked.
        const bool combo = Item(146)->GetValue() == Q("组合框");
        SetReadOnly(147, !combo);
        SetReadOnly(148, !combo);
    } else {
        // The combo box is offered for text alone. Resetting the mode, not just locking it,
        // matters because InputModeChanged reads this item and would otherwise unlock the
        // dictionary again.
        Item(146)->SetValue(Q("编辑框"));
        for (int id : {146, 147, 148})
            SetReadOnly(id, true);
    }
    SetReadOnly(140, true);
    SetReadOnly(135, true);
}

// The argument is ignored; item 146 decides. For a numeric anchor DataTypeChanged has put 编辑框
// there, so even a call with 组合框 keeps the dictionary locked. A blank mode changes nothing.
void CCellPropertyGrid::InputModeChanged(const QString&)
{
    const QString mode = Item(146)->GetValue();
    if (mode == Q("编辑框")) {
        SetReadOnly(147, true);
        SetReadOnly(148, true);
    } else if (mode == Q("组合框")) {
        SetReadOnly(147, false);
        SetReadOnly(148, false);
    }
}

// Locks the width and its check while variable-length text is on, and opens both when it is turned
// off.
void CCellPropertyGrid::VarTextChanged(int on)
{
    SetReadOnly(130, on != 0);
    SetReadOnly(131, on != 0);
}
