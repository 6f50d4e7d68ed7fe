/*
 * Builds the extraction dialog's window and keeps its source path, book, scheme, tabs and mapping
 * grid in step. A changed path runs RefreshSource, which lists databases and periods, loads the
 * source book and then the schemes; LoadSchemes ends in OnSchemeChanged, which rebuilds mappings,
 * tabs and grid. Edits live in the grid's table until StoreGridMappings copies them into
 * m_correspondence and m_mappings, so a tab switch has to store before the grid is rebuilt. The
 * lists are refilled with their signals blocked, and the code that refills them calls the next
 * step itself. SetTargetTask must come before the first GetSafeHwnd or DoModal, because the
 * one-time initialisation reads the target tables.
 */
#include "client/units/dbmaint/DlgExtractFM.h"

#include <strings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/units/dbmaint/MethodGrid.h"
#include "client/units/dbmaint/TableHelper.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/fs/Path.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/TaskTime.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/DictionFactoryImpl.h"
#include "table/DictionImpl.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"
#include "table/grid/TableWndNotify.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"

namespace fs = std::filesystem;

// The dialog is the grid's owner: a move of its focus cell reaches
// OnGridFocusMoved.
struct CDlgExtractFM::Window : QDialog, CommandHook {
    explicit Window(CDlgExtractFM& owner) : m_owner(owner) {}
    long OnChildNotify(const NotifyHeader& header, void*) override
    {
        // 100 is the id the constructor passes to the grid's Create; notifications from other
        // children or with other codes are ignored.
        if (header.idFrom == 100 && header.code == TWN_FOCUSCELL)
            m_owner.OnGridFocusMoved();
        return 0;
    }
    CDlgExtractFM& m_owner;
    // These widgets belong to the window through their Qt parent; the pointers are borrowed and
    // must not be deleted.
    QLineEdit* m_pSource = nullptr;
    QComboBox* m_pDatabases = nullptr;
    QComboBox* m_pPeriods = nullptr;
    QComboBox* m_pSchemes = nullptr;
    QCheckBox* m_pOverwrite = nullptr;
    QTabBar* m_pTabs = nullptr;
    QWidget* m_pGridPlace = nullptr;
};

namespace {

// The ids tie three places together: OnInitDialog registers the dictionaries under them,
// ShowTableFields binds cells to them, and the loaders fetch them again to refill their items.
// "100" offers source fields, "200" source tables.
const char* const kFieldDiction = "100";
const char* const kTableDiction = "200";

// The sub-folders of folder that hold a DBF file, in name order.
std::vector<std::string> ExtractDbfFolders(const std::string& folder)
{
    std::vector<std::string> names;
    // The error code keeps a missing or unreadable folder from throwing here: the iterator then
    // starts at its end and the list comes back empty.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // Links to folders are passed over, so only real sub-folders are listed.
        if (!entry.is_directory(ec) || entry.is_symlink(ec))
            continue;
        // A sub-folder that cannot be opened gives an empty inner loop and is simply left out.
        std::error_code inner;
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), inner)) {
            std::string name = file.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            // The name is lowered first, so "A.DBF" counts. The size test wants at least one
            // character before the extension, so a file named just ".dbf" does not count.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbf") == 0) {
                names.push_back(entry.path().filename().string());
                // One DBF file is enough; going on would add the folder once per file.
                break;
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces the entries without raising currentIndexChanged. A caller that needs the dependent
// lists or the grid refreshed must do so itself, as RefreshSource does by calling
// ListSourcePeriods.
void FillExtractCombo(QComboBox* combo, const std::vector<std::string>& items)
{
    combo->blockSignals(true);
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(QString::fromStdString(item));
    // Entries end up in text order, whatever order the caller gave. The selection is set after the
    // sort, so it is the first entry as shown; an empty list leaves no selection.
    combo->model()->sort(0);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    combo->blockSignals(false);
}

}  // namespace

// The file of the source task with the extension: named by its "task.name",
// else (as the task document finds its book) by the task file's own name,
// letter case not counting; empty when neither exists.
std::string ExtractSourceFile(const std::string& taskFile, const std::string& extension)
{
    Config source;
    source.Attach(taskFile.c_str());
    const std::string name = source.GetString("task.name", "");
    std::error_code ec;
    // For "/a/t.kvt" with "task.name" set to "x" and the extension ".TSK", "/a/x.TSK" is tried
    // first and "/a/t.TSK" second.
    for (const std::string& candidate : {name.empty() ? std::string() : getDirFromPath(taskFile) + "/" + name + extension,
                                         ReplaceFileExt(taskFile, extension)}) {
        // An empty candidate stands for a task file without "task.name".
        if (candidate.empty())
            continue;
        const std::string found = Path::Resolve(candidate).string();
        // A folder of that name does not count; the search goes on with the next candidate.
        if (fs::is_regular_file(found, ec))
            return found;
    }
    return {};
}

namespace {

// Gives null when the id is not registered or the entry is of another class. The callers use the
// result unchecked, so they may run only after OnInitDialog has added both dictionaries.
ZelkorTable::DictionImpl* ExtractDiction(ZelkorTable::DictionFactoryImpl* factory, const char* id)
{
    return dynamic_cast<ZelkorTable::DictionImpl*>(factory->GetDictionByID(id));
}

}  // namespace

CDlgExtractFM::CDlgExtractFM() : CDlgExtractFM(std::string("提取封面表"))
{
    m_bCoverTable = true;
}

// Creates and connects the widgets but loads nothing: tabs, dictionaries and source data wait for
// OnInitDialog, so the target task and document can still be set after construction.
CDlgExtractFM::CDlgExtractFM(std::string caption)
    : m_strCaption(std::move(caption)), m_pWindow(std::make_unique<Window>(*this)),
      m_pHelper(std::make_unique<CTableHelper>())
{
    Window& w = *m_pWindow;
    w.setObjectName(QStringLiteral("561"));
    auto* layout = new QVBoxLayout(&w);
    auto* grid = new QGridLayout;
    w.m_pSource = new QLineEdit(&w);
    w.m_pSource->setObjectName(QStringLiteral("1580"));
    auto* fromList = new QPushButton(&w);
    fromList->setObjectName(QStringLiteral("1581"));
    fromList->setToolTip(QStringLiteral("从任务列表选择"));
    fromList->setIcon(w.style()->standardIcon(QStyle::SP_FileDialogListView));
    auto* fromFile = new QPushButton(&w);
    fromFile->setObjectName(QStringLiteral("1582"));
    fromFile->setToolTip(QStringLiteral("从文件选择"));
    fromFile->setIcon(w.style()->standardIcon(QStyle::SP_DirOpenIcon));
    grid->addWidget(new QLabel(QStringLiteral("来源任务："), &w), 0, 0);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(w.m_pSource, 1);
    sourceRow->addWidget(fromList);
    sourceRow->addWidget(fromFile);
    grid->addLayout(sourceRow, 0, 1, 1, 3);
    w.m_pDatabases = new QComboBox(&w);
    w.m_pDatabases->setObjectName(QStringLiteral("1063"));
    w.m_pPeriods = new QComboBox(&w);
    w.m_pPeriods->setObjectName(QStringLiteral("1004"));
    w.m_pSchemes = new QComboBox(&w);
    w.m_pSchemes->setObjectName(QStringLiteral("1596"));
    grid->addWidget(new QLabel(QStringLiteral("来源数据库："), &w), 1, 0);
    grid->addWidget(w.m_pDatabases, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("来源时间："), &w), 1, 2);
    grid->addWidget(w.m_pPeriods, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("录入方案："), &w), 2, 0);
    grid->addWidget(w.m_pSchemes, 2, 1);
    w.m_pOverwrite = new QCheckBox(QStringLiteral("重码时覆盖现有数据"), &w);
    w.m_pOverwrite->setObjectName(QStringLiteral("1044"));
    grid->addWidget(w.m_pOverwrite, 2, 2, 1, 2);
    layout->addLayout(grid);
    w.m_pTabs = new QTabBar(&w);
    w.m_pTabs->setObjectName(QStringLiteral("1286"));
    w.m_pTabs->setExpanding(false);
    layout->addWidget(w.m_pTabs);
    w.m_pGridPlace = new QWidget(&w);
    w.m_pGridPlace->setObjectName(QStringLiteral("1225"));
    auto* placeLayout = new QVBoxLayout(w.m_pGridPlace);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.m_pGridPlace, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* extract = LoadMethod::NewButton(w, "1579", "提取");
    QPushButton* close = LoadMethod::NewButton(w, "1", "关闭");
    buttons->addWidget(extract);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    w.resize(760, 560);

    m_pGrid = std::make_unique<CTableEditWnd>();
    // When Create fails the place stays empty, which is why later code tests GetWindow before it
    // asks for a repaint.
    if (m_pGrid->Create(w.m_pGridPlace, 100))
        placeLayout->addWidget(m_pGrid->GetWindow());
    m_pGrid->SetDisplayDictCode(1);

    QObject::connect(fromList, &QPushButton::clicked, &w, [this] { OnPickTaskFromList(); });
    QObject::connect(fromFile, &QPushButton::clicked, &w, [this] { OnPickTaskFromFile(); });
    // textChanged also fires for setText, so the two pick handlers only have to set the path to
    // get the source reloaded.
    QObject::connect(w.m_pSource, &QLineEdit::textChanged, &w, [this] { OnSourcePathChanged(); });
    QObject::connect(w.m_pDatabases, &QComboBox::currentIndexChanged, &w, [this] { ListSourcePeriods(); });
    QObject::connect(w.m_pSchemes, &QComboBox::currentIndexChanged, &w, [this] { OnSchemeChanged(); });
    // clicked comes from the user, not from setChecked, so a change made in code needs its own
    // ReadControls.
    QObject::connect(w.m_pOverwrite, &QCheckBox::clicked, &w, [this] { ReadControls(); });
    QObject::connect(w.m_pTabs, &QTabBar::currentChanged, &w, [this](int tab) { OnTabChanged(tab); });
    QObject::connect(extract, &QPushButton::clicked, &w, [this] { OnExtract(); });
    // Delete empties the grid's selected mapping cells wherever the focus is;
    // a field of text that takes Delete itself keeps it.
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Delete), &w);
    clear->setContext(Qt::WindowShortcut);
    QObject::connect(clear, &QShortcut::activated, &w, [this] { OnDeleteKey(); });
    QObject::connect(close, &QPushButton::clicked, &w, [this] { m_pWindow->reject(); });
}

CDlgExtractFM::~CDlgExtractFM()
{
    // The grid lets go of its table first.
    m_pGrid.reset();
    // This also comes before m_pHelper is destroyed, whose dictionary factory the table still
    // refers to.
    m_pGridTable.reset();
}

// Keeps the table and time pointers without owning them; they must outlive the dialog. Tables set
// after initialisation get no tabs until BuildTableTabs runs again.
void CDlgExtractFM::SetTargetTask(const std::string& folder, const std::vector<CTable*>& tables, CTaskTime* time)
{
    m_strTargetFolder = folder;
    m_targetTables = tables;
    m_pTime = time;
}

QDialog* CDlgExtractFM::GetSafeHwnd()
{
    if (!m_bInitialised)
        OnInitDialog();
    return m_pWindow.get();
}

int CDlgExtractFM::DoModal()
{
    // Asked before GetSafeHwnd, so a scripted answer does not initialise the window.
    if (s_pRunner)
        return s_pRunner(*this);
    GetSafeHwnd();
    // The close button rejects, which comes back as IDCANCEL.
    return m_pWindow->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Without a document the task folder is taken to be the parent of the target folder: "/task/0"
// gives "/task".
std::string CDlgExtractFM::TaskDir() const
{
    return m_pDocument ? m_pDocument->GetTaskDir() : getDirFromPath(m_strTargetFolder);
}

// Null without a document; the callers then go on with empty strings in place of the settings.
Config* CDlgExtractFM::TaskConfig() const
{
    return m_pDocument ? m_pDocument->GetConfig() : nullptr;
}

std::string CDlgExtractFM::SourceFolder() const
{
    return getDirFromPath(m_strSourcePath);
}

// Empty when the list has no selection.
std::string CDlgExtractFM::SelectedDatabase() const
{
    return m_pWindow->m_pDatabases->currentText().toStdString();
}

std::string CDlgExtractFM::SelectedPeriod() const
{
    return m_pWindow->m_pPeriods->currentText().toStdString();
}

// Ends a running exec; DoModal turns the result into IDOK only if it equals QDialog::Accepted.
void CDlgExtractFM::EndDialog(int result)
{
    m_pWindow->done(result);
}

// The loading code reads m_strSourcePath and not the edit field, so this has to run after a change
// of the path and before RefreshSource.
void CDlgExtractFM::ReadControls()
{
    m_strSourcePath = m_pWindow->m_pSource->text().toStdString();
    m_bOverwrite = m_pWindow->m_pOverwrite->isChecked();
}

void CDlgExtractFM::OnInitDialog()
{
    // Set before the work starts, so a call of GetSafeHwnd from within it does not begin a second
    // initialisation.
    m_bInitialised = true;
    Window& w = *m_pWindow;
    w.setWindowTitle(QString::fromStdString(m_strCaption));
    Config* config = TaskConfig();
    // Blocked because a refresh now would look for dictionaries that are not registered yet; the
    // explicit RefreshSource at the end does the loading.
    w.m_pSource->blockSignals(true);
    w.m_pSource->setText(QString::fromStdString(config ? config->GetString("relativetaskpath", "") : ""));
    w.m_pSource->blockSignals(false);
    BuildTableTabs();
    ZelkorTable::DictionFactoryImpl* factory = m_pHelper->GetDictionFactory();
    // Both dictionaries must exist before ShowTableFields binds cells to them and before
    // RefreshSource fills them.
    factory->AddDiction(new ZelkorTable::DictionImpl(kFieldDiction, "映射关系"));
    factory->AddDiction(new ZelkorTable::DictionImpl(kTableDiction, "表对应关系"));
    // No scheme is chosen yet, so the tabs just built cover every target table; the id list is
    // filled to match, in the same order.
    m_tabTables.clear();
    for (const CTable* table : m_targetTables)
        m_tabTables.push_back(table->GetTableID());
    m_nShownTab = 0;
    ShowTableFields(0);
    ReadControls();
    RefreshSource();
}

void CDlgExtractFM::RefreshSource()
{
    Window& w = *m_pWindow;
    // The databases are emptied even when the path is empty, so entries of the former source do
    // not stay on offer.
    FillExtractCombo(w.m_pDatabases, {});
    if (m_strSourcePath.empty())
        return;
    FillExtractCombo(w.m_pDatabases, ExtractDbfFolders(SourceFolder()));
    ListSourcePeriods();
    // The book comes before the schemes: LoadSchemes ends by matching target fields against
    // m_sourceTables and would otherwise use the former book.
    LoadSourceBook();
    LoadSchemes();
}

void CDlgExtractFM::ListSourcePeriods()
{
    Window& w = *m_pWindow;
    FillExtractCombo(w.m_pPeriods, {});
    // The index is -1 when the source folder has no database; there is then no folder to search
    // for periods.
    if (m_strSourcePath.empty() || w.m_pDatabases->currentIndex() < 0)
        return;
    FillExtractCombo(w.m_pPeriods,
                     ExtractDbfFolders(SourceFolder() + "/" + w.m_pDatabases->currentText().toStdString()));
}

void CDlgExtractFM::LoadSourceBook()
{
    const std::string book = ExtractSourceFile(m_strSourcePath, ".TSK");
    if (book.empty())
        return;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    if (!helper.parse(book.c_str()))
        return;
    // The former tables are given up only after the new book has parsed.
    m_sourceTables.clear();
    // From here m_sourceTables owns the tables the reader made.
    for (CTable* table : root->GetTables())
        m_sourceTables.emplace_back(table);
    // The book's own dictionaries go with the reader: the source tables are
    // only read for their layout.
    delete root->DetachDictionFactory();
    // The tables would otherwise keep pointing to the factory deleted just above.
    for (const auto& table : m_sourceTables)
        table->SetDictionFactory(nullptr);
    // The first table of the book counts as the source's cover table.
    m_strSourceCoverID = m_sourceTables.empty() ? std::string() : m_sourceTables.front()->GetTableID();
    ZelkorTable::DictionImpl* tables = ExtractDiction(m_pHelper->GetDictionFactory(), kTableDiction);
    tables->ClearDictItems();
    // The head cell may still name a table of the former book, whose entry has just left the
    // dictionary.
    if (m_pGridTable)
        (void)m_pGridTable->SetCellValue(0, 2, "");
    for (const auto& table : m_sourceTables)
        tables->AddDictItem(table->GetTableID().c_str(), ("对应关系(" + table->GetTableName() + ")").c_str());
}

void CDlgExtractFM::LoadSchemes()
{
    Config* config = TaskConfig();
    QComboBox* schemes = m_pWindow->m_pSchemes;
    FillExtractCombo(schemes, SplitExtractList(config ? config->GetString("getdatamodes", "") : ""));
    const QString wanted = QString::fromStdString(config ? config->GetString("getdatamode.default", "") : "");
    schemes->blockSignals(true);
    // The default matches by its beginning, without regard to letter case: "ab" selects "ABC" if
    // that is the first such entry in the sorted list. Without a default or a match the first
    // scheme stays selected.
    for (int i = 0; i < schemes->count(); ++i)
        if (!wanted.isEmpty() && schemes->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            schemes->setCurrentIndex(i);
            break;
        }
    schemes->blockSignals(false);
    // Called by hand because signals were blocked; this way the reload runs once, and also when
    // the list is empty.
    OnSchemeChanged();
}

// The order matters: BuildMappings needs the scheme file, ShowTableFields needs the new tab list,
// and RefreshSourceFields reads the head cell that ShowCorrespondence writes. Grid edits not
// stored before are replaced by what the scheme gives.
void CDlgExtractFM::OnSchemeChanged()
{
    LoadSchemeFile();
    BuildMappings();
    BuildTableTabs();
    m_nShownTab = 0;
    ShowTableFields(0);
    ShowCorrespondence();
    RefreshSourceFields();
}

void CDlgExtractFM::LoadSchemeFile()
{
    // Emptied first, so mappings of the former scheme do not linger when no scheme is selected.
    m_scheme = {};
    const std::string name = m_pWindow->m_pSchemes->currentText().toStdString();
    if (name.empty())
        return;
    (void)ReadExtractScheme(TaskDir() + "/" + name + ".dbf", m_scheme);
}

void CDlgExtractFM::BuildMappings()
{
    // The mapping builder gets plain pointers; ownership stays with m_sourceTables.
    std::vector<CTable*> sources;
    for (const auto& table : m_sourceTables)
        sources.push_back(table.get());
    BuildExtractMappings(m_targetTables, sources, m_scheme, m_correspondence, m_mappings);
}

void CDlgExtractFM::BuildTableTabs()
{
    QComboBox* schemes = m_pWindow->m_pSchemes;
    // Without a selected scheme m_tabTables stays as it is. With scheme "A" the table ids come
    // from the setting "getdatamode.A".
    if (schemes->currentIndex() >= 0) {
        Config* config = TaskConfig();
        m_tabTables = SplitExtractList(
            config ? config->GetString("getdatamode." + schemes->currentText().toStdString(), "") : "");
    }
    QTabBar* tabs = m_pWindow->m_pTabs;
    // Removing and adding tabs changes the current one; unblocked, that would run OnTabChanged and
    // store or rebuild the grid in the middle of the change.
    tabs->blockSignals(true);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    // An empty id list means no restriction: each target table gets a tab.
    const bool all = m_tabTables.empty();
    for (const CTable* table : m_targetTables)
        if (all || std::find(m_tabTables.begin(), m_tabTables.end(), table->GetTableID()) != m_tabTables.end())
            tabs->addTab(QString::fromStdString("[" + table->GetTableID() + "]-" + table->GetTableName()));
    tabs->blockSignals(false);
}

namespace {

// Goes from a tab index through the id list to the target table, comparing ids without letter
// case. Null for an index out of range or an id that no target has.
CTable* ExtractTargetOfTab(const std::vector<CTable*>& targets, const std::vector<std::string>& tabs, int tab)
{
    if (tab < 0 || tab >= static_cast<int>(tabs.size()))
        return nullptr;
    for (CTable* table : targets)
        if (::strcasecmp(table->GetTableID().c_str(), tabs[static_cast<std::size_t>(tab)].c_str()) == 0)
            return table;
    return nullptr;
}

}  // namespace

// Builds a new grid table for the tab's target: descriptions, field codes and an editable mapping
// column. That column is left empty; ShowCorrespondence and RefreshSourceFields fill it
// afterwards. Without a target the present grid stays.
void CDlgExtractFM::ShowTableFields(int tab)
{
    CTable* table = ExtractTargetOfTab(m_targetTables, m_tabTables, tab);
    if (!table)
        return;
    const auto fields = CollectExtractFields(*table);
    const int n = static_cast<int>(fields.size());
    // The grid must let go of the old table first, because the next assignment destroys it.
    m_pGrid->SetTable(nullptr);
    m_pGridTable = m_pHelper->CreateTable(n, 1, 1, 2);
    CTable& grid = *m_pGridTable;
    grid.SetColWidth(0, 900);
    grid.SetColWidth(1, 300);
    grid.SetColWidth(2, 1000);
    grid.SetDesignMode(false);
    (void)grid.SetCellValue(0, 0, "字 段 名 称");
    (void)grid.SetCellValue(0, 1, "字段代码");
    // Row 0 is the head, so the field at index d - 1 goes to row d: with three fields, rows 1 to 3
    // hold indexes 0 to 2.
    for (int d = 1; d <= n; ++d) {
        (void)grid.SetCellValue(d, 0, fields[static_cast<std::size_t>(d - 1)].second.c_str());
        (void)grid.SetCellValue(d, 1, fields[static_cast<std::size_t>(d - 1)].first.c_str());
    }
    using P = ZelkorTable::CommandCellsProperty;
    // The rectangles are left, top, right, bottom, so columns come first, while SetCellValue takes
    // the row first: CRect(2, 1, 2, n) is column 2, rows 1 to n.
    const auto apply = [&grid](CRect cells, std::initializer_list<std::pair<const char*, const char*>> keys) {
        Properties bag;
        for (const auto& [key, value] : keys)
            bag.SetString(key, value);
        grid.Execute(new P(&grid, cells, bag, nullptr));
    };
    apply(CRect(0, 0, 2, 0), {{P::PROP_halign, "center"}});
    apply(CRect(0, 0, 0, n), {{P::PROP_wordWrap, "true"}});
    apply(CRect(1, 0, 1, n), {{P::PROP_halign, "center"}});
    // Without fields the rectangle would run from row 1 back to row 0. The isStore property set
    // here also marks the cells OnDeleteKey may empty.
    if (n > 0)
        apply(CRect(2, 1, 2, n), {{P::PROP_dataType, "text"}, {P::PROP_checkLength, "false"}, {P::PROP_length, "10"},
                                  {P::PROP_dictItem, "0"}, {P::PROP_isStore, "true"}, {P::PROP_inputControl, "2"}});
    apply(CRect(2, 0, 2, 0), {{P::PROP_dataType, "text"}, {P::PROP_checkLength, "false"}, {P::PROP_isStore, "true"},
                              {P::PROP_dictItem, "1"}, {P::PROP_inputControl, "2"}});
    grid.SetDictionFactory(m_pHelper->GetDictionFactory());
    // Field rows choose from the source table's fields, the head cell from the source tables.
    for (int d = 1; d <= n; ++d)
        grid.GetCell(d, 2).SetDictName(kFieldDiction);
    grid.GetCell(0, 2).SetDictName(kTableDiction);
    // The set-up commands are dropped from the queue before the user gets the table.
    grid.ClearCommandQueue();
    m_pGrid->SetTable(&grid);
    m_pGrid->Init();
}

// Writes the source table id matched to the shown tab into the head cell, or empties it when there
// is no match. m_nShownTab must already be the new tab.
void CDlgExtractFM::ShowCorrespondence()
{
    if (!m_pGridTable)
        return;
    const std::string id = m_nShownTab < static_cast<int>(m_tabTables.size())
                               ? m_tabTables[static_cast<std::size_t>(m_nShownTab)]
                               : std::string();
    const auto it = m_correspondence.find(id);
    (void)m_pGridTable->SetCellValue(0, 2, it == m_correspondence.end() ? "" : it->second.c_str());
    if (m_pGrid->GetWindow())
        m_pGrid->GetWindow()->update();
}

void CDlgExtractFM::RefreshSourceFields()
{
    ZelkorTable::DictionImpl* fields = ExtractDiction(m_pHelper->GetDictionFactory(), kFieldDiction);
    // Emptied before the early returns, so without a matching source table no fields of the former
    // one stay on offer.
    fields->ClearDictItems();
    if (!m_pGridTable)
        return;
    CTable& grid = *m_pGridTable;
    for (int r = 1; r < grid.GetInnerRowCount(); ++r)
        (void)grid.SetCellValue(r, 2, "");
    // The head cell decides which source table is read, not m_correspondence, so a choice the user
    // has just made counts before it is stored.
    const std::string id = grid.GetCellValue(0, 2);
    CTable* source = nullptr;
    for (const auto& table : m_sourceTables)
        if (!id.empty() && table->GetTableID() == id)
            source = table.get();
    if (!source)
        return;
    // A field without a description is listed under its code.
    for (const auto& [code, description] : CollectExtractFields(*source))
        fields->AddDictItem(code.c_str(), (description.empty() ? code : description).c_str());
    FillMappingColumn();
}

void CDlgExtractFM::OnGridFocusMoved()
{
    // The point is column 2, row 0: the head cell of the mapping column, where the source table is
    // chosen.
    if (!m_pGridTable || m_pGridTable->m_FocusCell != CPoint(2, 0))
        return;
    // The source fields follow the table the header cell names now; what was
    // typed into the mapping column and not stored goes.
    for (int r = 1; r < m_pGridTable->GetInnerRowCount(); ++r)
        (void)m_pGridTable->SetCellValue(r, 2, "");
    RefreshSourceFields();
    if (m_pGrid->GetWindow())
        m_pGrid->GetWindow()->update();
}

void CDlgExtractFM::OnDeleteKey()
{
    if (!m_pGridTable)
        return;
    // An open editor is closed first, so that its text is not written back into a cell emptied
    // below.
    m_pGrid->StopCellEditing();
    CTable& grid = *m_pGridTable;
    CRect selection = grid.m_SelectedRange;
    // A selection dragged upwards has its top below its bottom; from row 5 to row 2 it becomes 2
    // to 5, else the loops would not run. This works on a copy, so the grid's own selection stays
    // as it was.
    selection.NormalizeRect();
    for (int r = std::max(0, selection.top); r <= selection.bottom && r < grid.GetRowCount(); ++r)
        for (int c = std::max(0, selection.left); c <= selection.right && c < grid.GetColumnCount(); ++c) {
            const CCell* cell = grid.GetCellPtr(r, c);
            // Descriptions and field codes lie in columns not marked as stored, so a selection
            // across the whole row empties its mapping alone.
            if (cell && cell->IsStore())
                (void)grid.SetCellValue(r, c, "");
        }
    if (m_pGrid->GetWindow())
        m_pGrid->GetWindow()->update();
}

// Writes just the rows that have an entry in m_mappings and leaves the others alone, so the column
// has to be emptied first, as RefreshSourceFields does.
void CDlgExtractFM::FillMappingColumn()
{
    if (!m_pGridTable || m_nShownTab >= static_cast<int>(m_tabTables.size()))
        return;
    const std::string& id = m_tabTables[static_cast<std::size_t>(m_nShownTab)];
    CTable& grid = *m_pGridTable;
    for (int r = 1; r < grid.GetInnerRowCount(); ++r) {
        const std::string code = grid.GetCellValue(r, 1);
        if (m_mappings.Contains(id, code))
            (void)grid.SetCellValue(r, 2, m_mappings.Get(id, code).c_str());
    }
}

// Must run while m_nShownTab still belongs to the table in the grid; otherwise the rows would be
// stored under another target table.
void CDlgExtractFM::StoreGridMappings()
{
    CTable* table = ExtractTargetOfTab(m_targetTables, m_tabTables, m_nShownTab);
    if (!table || !m_pGridTable)
        return;
    // An edit still open in the grid counts as made.
    m_pGrid->StopCellEditing();
    const std::string& t = table->GetTableID();
    CTable& grid = *m_pGridTable;
    m_correspondence[t] = grid.GetCellValue(0, 2);
    // Empty cells are stored too, so a mapping the user deleted replaces the earlier one.
    for (int r = 1; r < grid.GetInnerRowCount(); ++r)
        m_mappings.Set(t, grid.GetCellValue(r, 1), grid.GetCellValue(r, 2));
}

void CDlgExtractFM::OnTabChanged(int tab)
{
    // A tab bar without tabs reports -1. The shown tab is skipped, as rebuilding it would gain
    // nothing.
    if (tab == m_nShownTab || tab < 0)
        return;
    // Going from tab 0 to tab 2, the edits are stored under tab 0 while m_nShownTab is still 0;
    // then the grid is rebuilt for tab 2, and only after that does the index move, which the two
    // calls below rely on.
    StoreGridMappings();
    ShowTableFields(tab);
    m_nShownTab = tab;
    ShowCorrespondence();
    RefreshSourceFields();
}

void CDlgExtractFM::OnPickTaskFromList()
{
    std::string path;
    // With no picker installed, or when the user chooses nothing, the path stays unchanged.
    if (!s_pickTask || !s_pickTask(path))
        return;
    m_pWindow->m_pSource->setText(QString::fromStdString(path));  // refreshes through the edit
}

void CDlgExtractFM::OnPickTaskFromFile()
{
    FileDialogRequest request;
    request.defaultExt = "kvt";
    Config* config = TaskConfig();
    request.fileName = config ? config->GetString("relativetaskpath", "") : "";
    request.filter = "kvt文件 (*.kvt)|*.kvt||";
    std::string path;
    if (GetFileName(request, path))
        m_pWindow->m_pSource->setText(QString::fromStdString(path));
}

void CDlgExtractFM::OnSourcePathChanged()
{
    // Read first, because RefreshSource works from m_strSourcePath; typing in the field comes
    // through here as well as the pick buttons.
    ReadControls();
    RefreshSource();
}
