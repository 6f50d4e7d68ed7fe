/*
 * Holds two modal dialogs: one picks the columns a table shows, the other shows figures for the
 * selected cells. The column dialog fills its list from the columns given to it, ticks it from
 * show.config or else from the columns shown now, and writes the ticks back on OK. Entries in the
 * file go by position in the list, while the result in m_vecShowCols holds the column numbers kept
 * with each item. For the figures, Compute has to run before DoModal, which only copies the
 * finished strings into the edits.
 */
#include "asset/commonlib/grid/DlgShowTableCol.h"

#include <algorithm>
#include <cstdlib>

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/config/Config.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

// A dialog whose OK goes through its owner.
class ShowColOkDialog : public QDialog {
public:
    ShowColOkDialog(QWidget* parent, std::function<void()> onOk) : QDialog(parent), m_onOk(std::move(onOk)) {}
    // Doesn't close the dialog: the owner's handler checks the choice and calls Close only when it
    // is valid.
    void accept() override { m_onOk(); }
    void Close(int result) { QDialog::done(result); }

private:
    std::function<void()> m_onOk;
};

namespace {

QPushButton* AssetButton(QDialog* dialog, const char* id, const QString& text)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(id));
    return button;
}

}  // namespace

struct CDlgShowTableCol::Window {
    ShowColOkDialog dialog;
    // Owned by the dialog as its parent. It has to be declared after the dialog, which must exist
    // when the list is created.
    QListWidget* list;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, std::move(onOk)), list(new QListWidget(&dialog))
    {
        dialog.setObjectName(QStringLiteral("543"));
        dialog.setWindowTitle(QStringLiteral("选择显示的列："));
        list->setObjectName(QStringLiteral("1552"));
        QPushButton* ok = AssetButton(&dialog, "1", QStringLiteral("确定"));
        ok->setDefault(true);
        QPushButton* cancel = AssetButton(&dialog, "2", QStringLiteral("取消"));
        QPushButton* all = AssetButton(&dialog, "1553", QStringLiteral("全选"));
        QPushButton* none = AssetButton(&dialog, "1554", QStringLiteral("全不选"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { dialog.accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        QObject::connect(all, &QPushButton::clicked, &dialog, [this] { CheckAll(Qt::Checked); });
        QObject::connect(none, &QPushButton::clicked, &dialog, [this] { CheckAll(Qt::Unchecked); });
        auto* buttons = new QVBoxLayout;
        for (QPushButton* button : {ok, cancel, all, none})
            buttons->addWidget(button);
        buttons->addStretch();
        auto* layout = new QHBoxLayout(&dialog);
        layout->addWidget(list, 1);
        layout->addLayout(buttons);
    }

    void CheckAll(Qt::CheckState state)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(state);
    }
};

CDlgShowTableCol::CDlgShowTableCol(const std::string& tableName, QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })), m_strTableName(tableName)
{
}

// A null table gives an empty table name.
CDlgShowTableCol::CDlgShowTableCol(const CTable* table, QWidget* parent)
    : CDlgShowTableCol(table ? table->GetTableName() : std::string(), parent)
{
}

CDlgShowTableCol::~CDlgShowTableCol() = default;

QDialog* CDlgShowTableCol::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// A save folder that was set takes the place of the settings folder, for reading and for writing.
std::string CDlgShowTableCol::ConfigFile() const
{
    const std::string folder = m_strSaveFolder.empty() ? Path::SettingsFolder() : m_strSaveFolder;
    return folder + "/show.config";
}

// The list is rebuilt at each call, so ticks left from an earlier run don't carry over except
// through the file.
int CDlgShowTableCol::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgShowTableCol::OnInitDialog()
{
    QListWidget* list = m_pWindow->list;
    list->clear();
    for (std::size_t i = 0; i < m_vecCols.size(); ++i) {
        // A column without a name still gets an item, with a blank caption, so that positions keep
        // matching m_vecCols.
        auto* item = new QListWidgetItem(QString::fromStdString(i < m_vecNames.size() ? m_vecNames[i] : ""), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // OnOK reads the column number back from here; the item's row is only its position.
        item->setData(Qt::UserRole, m_vecCols[i]);
    }
    Config settings;
    settings.Attach(ConfigFile().c_str());
    bool saved = false;  // the file holds a choice of this table
    for (const auto& [key, value] : settings) {
        // Keys look like "Stock.3": table name, dot, position. Those of other tables are passed
        // over, as the file serves them all.
        const std::size_t dot = key.find('.');
        if (dot == std::string::npos || key.compare(0, dot, m_strTableName) != 0 || dot != m_strTableName.size())
            continue;
        // Only digits are taken, and at most nine of them, so the largest value, 999999999, fits
        // an int.
        const std::string number = key.substr(dot + 1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
            continue;
        // Set even if the entry is false or past the end of the list: one entry of this table is
        // enough to rule out the fallback to the columns shown now.
        saved = true;
        const int entry = std::atoi(number.c_str());
        // Items without an entry stay unticked, and positions beyond the list are ignored.
        if (entry < list->count() && settings.GetBool(key, true))
            list->item(entry)->setCheckState(Qt::Checked);
    }
    // Without a choice of its own the list shows what the table shows now,
    // rather than every column unticked.
    if (!saved)
        for (int i = 0; i < list->count(); ++i)
            if (std::find(m_vecCheckedCols.begin(), m_vecCheckedCols.end(), m_vecCols[i]) != m_vecCheckedCols.end())
                list->item(i)->setCheckState(Qt::Checked);
    return true;
}

void CDlgShowTableCol::OnOK()
{
    Config settings;
    settings.Attach(ConfigFile().c_str());
    // Emptied first, since a refused OK can be followed by another.
    m_vecShowCols.clear();
    QListWidget* list = m_pWindow->list;
    for (int i = 0; i < list->count(); ++i) {
        const bool checked = list->item(i)->checkState() == Qt::Checked;
        // Unticked items are written as well, replacing an earlier true. For a table "Stock" the
        // second item goes under "Stock.1".
        settings.SetBool(Format("%s.%d", m_strTableName.c_str(), i), checked);
        if (checked)
            m_vecShowCols.push_back(list->item(i)->data(Qt::UserRole).toInt());
    }
    // With nothing ticked the dialog stays open, and Save isn't reached.
    if (m_vecShowCols.empty()) {
        MessageBox("请选择显示的列!", "", MB_ICONEXCLAMATION);
        return;
    }
    // Without a folder of its own, saving needs the settings folder to be there or to be created.
    // The choice is accepted whether or not it could be saved.
    if (!m_strSaveFolder.empty() || Path::CreateSettingsFolder(Path::SettingsFolder()))
        static_cast<void>(settings.Save());
    // Close rather than accept, which would lead back into this method.
    m_pWindow->dialog.Close(QDialog::Accepted);
}

struct CDlgTongji::Window {
    QDialog dialog;
    std::vector<QLineEdit*> edits;

    explicit Window(QWidget* parent) : dialog(parent)
    {
        dialog.setObjectName(QStringLiteral("2010"));
        dialog.setWindowTitle(QStringLiteral("统计"));
        auto* grid = new QGridLayout(&dialog);
        // The order must match the texts array in DoModal, which fills the edits by index.
        const char* labels[] = {"数  目", "总  计", "最大值", "最小值", "平均值"};
        for (int i = 0; i < 5; ++i) {
            auto* edit = new QLineEdit(&dialog);
            edit->setObjectName(QString::number(2010 + i));
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
            grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), &dialog), i, 0);
            grid->addWidget(edit, i, 1);
            edits.push_back(edit);
        }
        auto* ok = AssetButton(&dialog, "1", QStringLiteral("确定"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        grid->addWidget(ok, 5, 1);
    }
};

CDlgTongji::CDlgTongji(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent)) {}

CDlgTongji::~CDlgTongji() = default;

QDialog* CDlgTongji::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

// Works on the selected range cut to the table: rows -1 to 2 become 0 to 2. Cells that are missing
// or not numeric are left out of every figure, including the count.
void CDlgTongji::Compute(const CTable& table)
{
    const CRect area = table.m_SelectedRange;
    int count = 0;
    double sum = 0, largest = 0, smallest = 0;
    for (int row = std::max(area.top, 0); row <= area.bottom && row < table.GetRowCount(); ++row)
        for (int col = std::max(area.left, 0); col <= area.right && col < table.GetColumnCount(); ++col) {
            const CCell* cell = table.GetCellPtr(row, col);
            if (!cell || !cell->IsNumeric())
                continue;
            // Reads the leading number of the text; text without one gives 0.
            const double value = std::strtod(table.GetCellValue(row, col).c_str(), nullptr);
            // The first value seeds both extremes. Starting from 0 instead would make 0 the
            // largest of -5 and -3.
            largest = count == 0 ? value : std::max(largest, value);
            smallest = count == 0 ? value : std::min(smallest, value);
            sum += value;
            ++count;
        }
    m_strCount = Format("%d", count);
    m_strSum = Format("%.2f", sum);
    m_strMax = Format("%.2f", largest);
    m_strMin = Format("%.2f", smallest);
    // With no numeric cell the average is 0.00, avoiding a division by zero; 2, 4 and 9 give a sum
    // of 15.00 and an average of 5.00.
    m_strAverage = Format("%.2f", count ? sum / count : 0.0);
}

int CDlgTongji::DoModal()
{
    // Pointers to the members, in the order in which the window created its edits.
    const std::string* texts[] = {&m_strCount, &m_strSum, &m_strMax, &m_strMin, &m_strAverage};
    for (int i = 0; i < 5; ++i)
        m_pWindow->edits[static_cast<std::size_t>(i)]->setText(QString::fromStdString(*texts[i]));
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace Tessilon
