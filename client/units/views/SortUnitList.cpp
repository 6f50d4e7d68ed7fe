#include "client/units/views/SortUnitList.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>
#include <QTableView>

#include "client/app/doc/QuorbinDoc.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "platform/text/Text.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/TableDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/ui/UnitImages.h"

namespace {

// The code definition's entries for the name and code fields (the keys of its
// ".atk" file), as its GetMainNameFieldName and GetMainCodeFieldName read
// them; made once, as those build their key text on every call.
const std::string kSortListNameKey = "field.name.mainName";
const std::string kSortListCodeKey = "field.name.mainCode";

// The table the document reads unit texts from: the cover's main DBF of the
// current database, once the units are open.
MnDatabase* SortListCover(CQuorbinDoc& document)
{
    CFhDBFDatabase* database = document.GetUnitManager() ? document.GetCurrentDatabase() : nullptr;
    TableDBFDatabase* cover = database ? database->GetCoverTableDatabase() : nullptr;
    return cover ? cover->GetMainDatabase() : nullptr;
}

// A field of the cover's current record as the document reads it by record:
// empty for an unnamed or unknown field or one that is not text.
std::string SortListField(MnDatabase& cover, const std::string& field)
{
    if (field.empty())
        return {};
    const int order = cover.GetFieldOrderFromName(Text::AsciiUpper(field));
    std::string value;
    if (order < 0 || !cover.GetFieldValue(order, value))
        return {};
    return value;
}

}  // namespace

class CSortUnitList::OrderModel : public QAbstractTableModel {
public:
    explicit OrderModel(CSortUnitList& owner) : m_owner(owner) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_owner.GetRowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return ShownText(index.row(), index.column());
        if (role == Qt::DecorationRole && index.column() == 0) {
            const std::string key = m_owner.GetItemText(index.row(), 0);
            return Report::UnitImage(Report::UnitImageIndex(key, false, nullptr), false);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("主键") : QStringLiteral("名称");
    }
    void Reset()
    {
        beginResetModel();
        m_shown.clear();
        endResetModel();
    }

private:
    // A cell's text as last shown, beside the text it was made of.
    struct ShownCell {
        std::string text;
        QString shown;
        bool made = false;
    };

    // The cell's text as read now, converted only when it differs from the
    // one the cell showed last: the list asks for every visible cell on each
    // paint, and the texts seldom change between paints. Reading every time
    // keeps what the list shows that of the record, whatever changed it.
    QString ShownText(int row, int column) const
    {
        std::string text = m_owner.GetItemText(row, column);
        const std::size_t slot = 2 * static_cast<std::size_t>(row) + static_cast<std::size_t>(column);
        if (row < 0 || column < 0 || column > 1)
            return QString::fromStdString(text);
        if (slot >= m_shown.size())
            m_shown.resize(std::max(slot + 1, 2 * static_cast<std::size_t>(m_owner.GetRowCount())));
        ShownCell& cell = m_shown[slot];
        if (!cell.made || cell.text != text) {
            cell.shown = QString::fromStdString(text);
            cell.text = std::move(text);
            cell.made = true;
        }
        return cell.shown;
    }

    CSortUnitList& m_owner;
    mutable std::vector<ShownCell> m_shown;
};

CSortUnitList::CSortUnitList(QWidget* parent) : CUnitList(parent), m_pModel(std::make_unique<OrderModel>(*this))
{
    GetSafeHwnd()->setModel(m_pModel.get());
}

CSortUnitList::~CSortUnitList()
{
    if (QTableView* view = GetSafeHwnd())
        view->setModel(nullptr);
}

void CSortUnitList::BuildRows(const std::vector<Node*>& nodes)
{
    BuildList(nodes);
    m_pModel->Reset();
}

std::string CSortUnitList::GetItemText(int row, int column) const
{
    if (!m_pDocument || row < 0 || row >= GetRowCount() || (column != 0 && column != 1))
        return {};
    const int record = m_pDocument->GetUnitOrderAt(row);
    if (record < 0)
        return {};
    // The texts of the document's GetUnit...ByRecord, read from one visit of
    // the record: the list asks for every visible row on each paint, and each
    // visit reads the record from the file again.
    std::string nameField, codeField;
    if (column == 1) {
        const Config* codes = m_pDocument->GetCodeDef().GetConfig();
        nameField = codes->GetString(kSortListNameKey, "");
        codeField = codes->GetString(kSortListCodeKey, "");
        if (nameField.empty() && codeField.empty())
            return {};
    }
    MnDatabase* cover = SortListCover(*m_pDocument);
    if (!cover || record == 0 || !cover->Move(record))
        return {};
    if (column == 0) {
#ifdef DBF_CLIENT_LINE
        // The move read field 1 into Unit() already, exactly as GetFieldValue
        // reads it (empty when it does not read).
        if (cover->GetFieldOrderFromName("P_MAINCODE") == 1)
            return cover->Unit();
#endif
        return SortListField(*cover, "P_MAINCODE");
    }
    std::string text = SortListField(*cover, nameField);
    const std::string code = SortListField(*cover, codeField);
    if (code.empty())
        return text;
    // As "%s(%s)" writes them: each text up to a zero byte a damaged record
    // may hold.
    text.resize(std::char_traits<char>::length(text.c_str()));
    text += '(';
    text.append(code.c_str());
    text += ')';
    return text;
}

void CSortUnitList::Repaint()
{
    if (QTableView* view = GetSafeHwnd())
        view->viewport()->update();
}
