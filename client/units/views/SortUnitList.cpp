#include "client/units/views/SortUnitList.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>
#include <QTableView>

#include "client/document/QuorbinDoc.h"
#include "common/config/Config.h"
#include "dbf/Database.h"
#include "dbf/DbaseField.h"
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

// The order of a cover field as the document looks it up by name; -1 for
// an unnamed or unknown field.
int SortListFieldOrder(MnDatabase& cover, const std::string& field)
{
    return field.empty() ? -1 : cover.GetFieldOrderFromName(Text::AsciiUpper(field));
}

// A field of the cover's current record as the document reads it by record:
// empty for no field or one that is not text.
std::string SortListField(MnDatabase& cover, int order)
{
    std::string value;
    if (order < 0 || !cover.GetFieldValue(order, value))
        return {};
    return value;
}

// Appends what the text of a field of the current record is made of: the
// type, width and stored bytes of a text or date field, whose text depends
// on those alone, or a mark for no field or one that reads as no text.
// False for a memo, whose text is read from the memo file.
bool SortListFieldSource(MnDatabase& cover, int order, std::string& source)
{
    DBASE_FIELD info{};
    if (order < 0 || !cover.GetFieldInfo(order, info) || (info.type != 'C' && info.type != 'D' && info.type != 'M')) {
        source += '-';
        return true;
    }
    if (info.type == 'M')
        return false;
    source += info.type;
    source += static_cast<char>(info.length);
    source.append(reinterpret_cast<const char*>(cover.GetRecordBuffer()) + info.displacement, info.length);
    return true;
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
    // A cell's text as last shown, beside what it was made of: the key's
    // text, or the stored bytes of the name's fields.
    struct ShownCell {
        std::string source;
        QString shown;
        bool made = false;
    };

    // The cell's text as the record holds it now, read and converted only
    // when what it is made of differs from what the cell showed last: the
    // list asks for every visible cell on each paint, and the texts seldom
    // change between paints. Looking at the record every time keeps what the
    // list shows that of the record, whatever changed it.
    QString ShownText(int row, int column) const
    {
        if (row < 0 || column < 0 || column > 1)
            return QString::fromStdString(m_owner.GetItemText(row, column));
        const std::size_t slot = 2 * static_cast<std::size_t>(row) + static_cast<std::size_t>(column);
        if (slot >= m_shown.size())
            m_shown.resize(std::max(slot + 1, 2 * static_cast<std::size_t>(m_owner.GetRowCount())));
        ShownCell& cell = m_shown[slot];
        if (column == 0) {
            std::string text = m_owner.GetItemText(row, 0);
            if (!cell.made || cell.source != text) {
                cell.shown = QString::fromStdString(text);
                cell.source = std::move(text);
                cell.made = true;
            }
            return cell.shown;
        }
        std::string text;
        if (m_owner.ReadNameText(row, cell.made ? &cell.source : nullptr, m_scratch, text)) {
            cell.shown = QString::fromStdString(text);
            cell.source.swap(m_scratch);
            cell.made = !cell.source.empty();
        }
        return cell.shown;
    }

    CSortUnitList& m_owner;
    mutable std::vector<ShownCell> m_shown;
    mutable std::string m_scratch;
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
    std::string text;
    std::string source;
    if (column == 1)
        (void)ReadNameText(row, nullptr, source, text);
    else if (column == 0)
        text = ReadKeyText(row);
    return text;
}

std::string CSortUnitList::ReadKeyText(int row) const
{
    if (!m_pDocument || row < 0 || row >= GetRowCount())
        return {};
    const int record = m_pDocument->GetUnitOrderAt(row);
    MnDatabase* cover = record > 0 ? SortListCover(*m_pDocument) : nullptr;
    if (!cover || !cover->Move(record))
        return {};
#ifdef DBF_CLIENT_LINE
    // The move read field 1 into Unit() already, exactly as GetFieldValue
    // reads it (empty when it does not read).
    if (cover->GetFieldOrderFromName("P_MAINCODE") == 1)
        return cover->Unit();
#endif
    return SortListField(*cover, cover->GetFieldOrderFromName("P_MAINCODE"));
}

bool CSortUnitList::ReadNameText(int row, const std::string* shown, std::string& source, std::string& text) const
{
    source.clear();
    text.clear();
    if (!m_pDocument || row < 0 || row >= GetRowCount())
        return true;
    const int record = m_pDocument->GetUnitOrderAt(row);
    if (record < 0)
        return true;
    // The texts of the document's GetUnit...ByRecord, read from one visit of
    // the record: the list asks for every visible row on each paint, and
    // each visit reads the record from the file again.
    const Config* codes = m_pDocument->GetCodeDef().GetConfig();
    const std::string nameField = codes->GetString(kSortListNameKey, "");
    const std::string codeField = codes->GetString(kSortListCodeKey, "");
    if (nameField.empty() && codeField.empty())
        return true;
    MnDatabase* cover = SortListCover(*m_pDocument);
    if (!cover || record == 0 || !cover->Move(record))
        return true;
    const int nameOrder = SortListFieldOrder(*cover, nameField);
    const int codeOrder = SortListFieldOrder(*cover, codeField);
    if (!SortListFieldSource(*cover, nameOrder, source) || !SortListFieldSource(*cover, codeOrder, source))
        source.clear();  // a memo: its text is read every time
    else if (shown && *shown == source)
        return false;
    text = SortListField(*cover, nameOrder);
    const std::string code = SortListField(*cover, codeOrder);
    if (code.empty())
        return true;
    // As "%s(%s)" writes them: each text up to a zero byte a damaged record
    // may hold.
    text.resize(std::char_traits<char>::length(text.c_str()));
    text += '(';
    text.append(code.c_str());
    text += ')';
    return true;
}

void CSortUnitList::Repaint()
{
    if (QTableView* view = GetSafeHwnd())
        view->viewport()->update();
}
