/*
 * Builds the conversion dialog in code, fills it from the task's settings file and, on OK, checks
 * the choice and writes that file anew. DoModal makes the widgets, then OnInitDialog reads tables,
 * units and path; the unit and folder buttons change the selection and the path while the window
 * is open. m_selUnits, not the visible list, is the selection: ShowUnits draws it, and OnOK looks
 * each key up again in the cover table. The caller sets m_pDocument before DoModal, since the
 * settings path and the cover table come from it.
 */
#include "client/exchange/tb/DlgToTB.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "client/document/QuorbinDoc.h"
#include "client/exchange/tb/TbTaskData.h"
#include "common/config/Config.h"
#include "common/fileutil/ui/DirectoryDialog.h"
#include "dbf/Database.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfCodeDef.h"

// The widgets belong to the dialog on DoModal's stack, so these pointers are valid only while
// DoModal runs. OnInitDialog attaches settings, and OnOK takes from it the values that the dialog
// does not show.
struct CDlgToTB::Controls {
    QTreeWidget* units = nullptr;
    QTreeWidget* tables = nullptr;
    QLineEdit* path = nullptr;
    QPushButton* browse = nullptr;
    QPushButton* choose = nullptr;
    QPushButton* ok = nullptr;
    Config settings;
};

CDlgToTB::CDlgToTB(QWidget* parent) : m_pParent(parent), m_p(std::make_unique<Controls>()) {}

// Defined here because the unique_ptr needs the complete Controls type to delete it.
CDlgToTB::~CDlgToTB() = default;

std::string CDlgToTB::GetSettingsPath() const
{
    return TbTaskFile(*m_pDocument, m_nSettingsChoice ? "tbconfig.properties" : "tbfconfig.properties");
}

namespace {

QTreeWidget* TbList(QWidget* parent, const char* id, const char* first, int firstWidth, const char* second)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(id);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels({first, second});
    list->setColumnWidth(0, firstWidth);
    list->setColumnWidth(1, 200);
    return list;
}

QTreeWidgetItem* TbRow(const std::string& first, const std::string& second)
{
    return new QTreeWidgetItem(QStringList{QString::fromStdString(first), QString::fromStdString(second)});
}

void TbAddRow(QTreeWidget* list, const std::string& first, const std::string& second)
{
    list->addTopLevelItem(TbRow(first, second));
}

}  // namespace

int CDlgToTB::DoModal()
{
    QDialog dialog(m_pParent);
    m_pDialog = &dialog;
    dialog.setObjectName("478");
    dialog.setWindowTitle("转换TB数据");
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel("参与转换数据的表：", &dialog), 0, 0);
    m_p->tables = TbList(&dialog, "1461", "TB表识", 50, "表名");
    grid->addWidget(m_p->tables, 1, 0);
    grid->addWidget(new QLabel("参与转换数据的单位：", &dialog), 0, 1);
    m_p->units = TbList(&dialog, "1463", "单位编码", 80, "单位名称");
    grid->addWidget(m_p->units, 1, 1);
    m_p->choose = new QPushButton("选择单位", &dialog);
    m_p->choose->setObjectName("1426");
    grid->addWidget(m_p->choose, 2, 1, Qt::AlignRight);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("保存路径：", &dialog));
    m_p->path = new QLineEdit(&dialog);
    m_p->path->setObjectName("1257");
    pathRow->addWidget(m_p->path, 1);
    m_p->browse = new QPushButton(&dialog);
    m_p->browse->setObjectName("1256");
    m_p->browse->setIcon(dialog.style()->standardIcon(QStyle::SP_DirOpenIcon));
    pathRow->addWidget(m_p->browse);
    grid->addLayout(pathRow, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(&dialog);
    m_p->ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
    m_p->ok->setObjectName("1");
    m_p->ok->setDefault(true);
    buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("2");
    grid->addWidget(buttons, 4, 0, 1, 2);
    // The window closes only when OnOK has checked and saved everything; otherwise it stays open
    // with the user's input.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, &dialog] {
        if (OnOK())
            dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(m_p->choose, &QPushButton::clicked, &dialog, [this] { OnSelectUnits(); });
    QObject::connect(m_p->browse, &QPushButton::clicked, &dialog, [this] { OnBrowse(); });
    dialog.resize(560, 380);
    OnInitDialog();
    int result;
    // The runner's return value becomes the result as it is; a runner that wants the choice saved
    // has to call OnOK itself.
    if (s_pRunner)
        result = s_pRunner(*this);
    else
        result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    m_pDialog = nullptr;
    return result;
}

void CDlgToTB::OnInitDialog()
{
    DfCodeDef& codes = m_pDocument->GetCodeDef();
    // Units are shown by these two cover fields. If the task names only one or none of them, units
    // can be neither chosen nor confirmed.
    if (codes.GetNewFieldName().empty() || codes.GetMainNameFieldName().empty()) {
        m_p->choose->setEnabled(false);
        m_p->ok->setEnabled(false);
    }
    // The path cannot be edited in mail mode, and OnOK accordingly skips its folder check.
    if (m_nMailMode) {
        m_p->browse->setEnabled(false);
        m_p->path->setEnabled(false);
    }
    Config& settings = m_p->settings;
    settings.Attach(GetSettingsPath().c_str());
    m_tableIDs.clear();
    m_tbLetters.clear();
    // A missing name ends the list, a missing id only skips the letter: with A, B and D named, D
    // is not read. Row i, m_tableIDs[i] and m_tbLetters[i] stay in step because the three are
    // appended together.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string l(1, letter);
        const std::string name = settings.GetString(l + ".name", "");
        if (name.empty())
            break;
        const std::string id = settings.GetString(l + ".id", "");
        if (id.empty())
            continue;
        TbAddRow(m_p->tables, l, name);
        m_tableIDs.push_back(id);
        m_tbLetters.push_back(l);
    }
    m_selUnits.clear();
    // The rows go in at once: one by one, a list of thousands of units
    // costs the view an insertion each.
    QList<QTreeWidgetItem*> rows;
    // Numbers run from 1 to the first entry without a code. An entry without a name, or whose key
    // fails IsPlainUnitKey, is skipped and the numbering goes on after it.
    for (int n = 1;; ++n) {
        const std::string prefix = Format("unit%d", n);
        const std::string code = settings.GetString(prefix + ".bm", "");
        if (code.empty())
            break;
        const std::string name = settings.GetString(prefix + ".name", "");
        const std::string key = settings.GetString(prefix + ".id", "");
        if (name.empty() || !CFhDBFDatabase::IsPlainUnitKey(key))
            continue;
        rows.append(TbRow(code, name));
        m_selUnits.insert(key);
    }
    m_p->units->addTopLevelItems(rows);
    // A stored path that is no folder here (the Windows default "C:\")
    // starts at the user's home folder.
    m_strSavePath = settings.GetString("path", "");
    std::error_code ec;
    if (m_strSavePath.empty() || !std::filesystem::is_directory(m_strSavePath, ec))
        m_strSavePath = QDir::homePath().toStdString();
    m_p->path->setText(QString::fromStdString(m_strSavePath));
}

void CDlgToTB::ShowUnits()
{
    m_p->units->clear();
    MnDatabase* cover = TbCoverDbf(*m_pDocument);
    if (!cover)
        return;
    DfCodeDef& codes = m_pDocument->GetCodeDef();
    const int codeOrder = TbFieldOrder(*cover, codes.GetNewFieldName());
    const int nameOrder = TbFieldOrder(*cover, codes.GetMainNameFieldName());
    QList<QTreeWidgetItem*> rows;
    // Find moves the cover table to the unit's record, from which TbFieldText then reads. A key
    // the cover lacks gets no row but stays in m_selUnits.
    for (const std::string& key : m_selUnits)
        if (cover->Find(key.c_str()))
            rows.append(TbRow(TbFieldText(*cover, codeOrder), TbFieldText(*cover, nameOrder)));
    m_p->units->addTopLevelItems(rows);
}

void CDlgToTB::OnSelectUnits()
{
    MnDatabase* cover = TbCoverDbf(*m_pDocument);
    DfCodeDef& codes = m_pDocument->GetCodeDef();
    // A negative order means the cover has no such field. In that case, or with no chooser
    // installed, the button does nothing.
    if (!cover || TbFieldOrder(*cover, codes.GetNewFieldName()) < 0 ||
        TbFieldOrder(*cover, codes.GetMainNameFieldName()) < 0 || !s_pUnitChooser)
        return;
    // The chooser edits a copy, so a cancelled choice leaves the selection untouched.
    std::set<std::string> chosen = m_selUnits;
    if (s_pUnitChooser(*m_pDocument, chosen) != IDOK)
        return;
    m_selUnits = chosen;
    ShowUnits();
}

void CDlgToTB::OnBrowse()
{
    std::string folder = m_p->path->text().toStdString();
    if (getDirectory(folder)) {
        m_strSavePath = folder;
        m_p->path->setText(QString::fromStdString(folder));
    }
}

bool CDlgToTB::OnOK()
{
    if (m_p->tables->topLevelItemCount() == 0) {
        MessageBox("请至少选择一张表进行TB数据转换", {}, MB_OK);
        return false;
    }
    if (m_p->units->topLevelItemCount() == 0) {
        MessageBox("请至少选择一各单位进行TB数据转换", {}, MB_OK);
        return false;
    }
    std::string path = m_p->path->text().toStdString();
    // Trailing separators and blanks go, but a lone "/" stays: "/data/out/ " becomes "/data/out",
    // and a text of blanks becomes empty and fails the folder check.
    while (!path.empty() && (path.back() == '/' || path.back() == '\\' || path.back() == ' ') && path != "/")
        path.pop_back();
    std::error_code ec;
    if (!m_nMailMode && (path.empty() || !std::filesystem::is_directory(path, ec) ||
                         ::access(path.c_str(), W_OK) != 0)) {
        MessageBox("请指定一个已经存在的目录", {}, MB_OK);
        return false;
    }

    // The units of the cover table, in key order; a key the cover lacks is
    // left out.
    MnDatabase* cover = TbCoverDbf(*m_pDocument);
    DfCodeDef& codes = m_pDocument->GetCodeDef();
    std::vector<std::string> keys, unitCodes, names;
    const int codeOrder = cover ? TbFieldOrder(*cover, codes.GetNewFieldName()) : -1;
    const int nameOrder = cover ? TbFieldOrder(*cover, codes.GetMainNameFieldName()) : -1;
    for (const std::string& key : m_selUnits) {
        if (!cover || !cover->Find(key.c_str()))
            continue;
        keys.push_back(key);
        unitCodes.push_back(TbFieldText(*cover, codeOrder));
        names.push_back(TbFieldText(*cover, nameOrder));
    }
    // The list can have rows and still yield no key, as OnInitDialog shows units from the settings
    // without asking the cover table.
    if (keys.empty()) {
        MessageBox("请至少选择一各单位进行TB数据转换", {}, MB_OK);
        return false;
    }

    Config& settings = m_p->settings;
    // The dialog shows none of these values; they are read before the old entries are dropped, so
    // that rewriting the file does not lose them. The first four are written even when empty,
    // zvtaskid only when it has a value.
    const std::string kept[] = {settings.GetString("zvtotb", ""), settings.GetString("zvtbmail", ""),
                                settings.GetString("zvtbtask", ""), settings.GetString("zvmodulus", ""),
                                settings.GetString("zvtaskid", "")};
    // Written in one go: a list of thousands of units set key by key would
    // cost the square of its length.
    std::vector<std::pair<std::string, std::string>> entries = {
        {"zvtotb", kept[0]}, {"zvtbmail", kept[1]}, {"zvtbtask", kept[2]}, {"zvmodulus", kept[3]}};
    float modulus = 1.0f;
    if (!kept[3].empty()) {
        // The "C" locale's number; a text that starts with none keeps 1.0.
        const char* begin = kept[3].data();
        double value = 0;
        // from_chars skips no leading blanks and stops at the first character that does not fit:
        // "0.5x" gives 0.5, while " 2", "+2" and "x" leave 1.0. The text itself goes back to the
        // file unchanged.
        const auto [end, error] = std::from_chars(begin, begin + kept[3].size(), value);
        if (error == std::errc() && end != begin)
            modulus = static_cast<float>(value);
    }
    if (!kept[4].empty())
        entries.emplace_back("zvtaskid", kept[4]);
    // Letters are given again by row, which closes gaps: if A and C had ids and B had none, C's
    // table is now written as B. OnInitDialog makes at most 26 rows, so the letter stays within A
    // to Z.
    for (int i = 0; i < m_p->tables->topLevelItemCount(); ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        m_tbLetters[static_cast<std::size_t>(i)] = letter;
        entries.emplace_back(letter + ".name", m_p->tables->topLevelItem(i)->text(1).toStdString());
        entries.emplace_back(letter + ".id", m_tableIDs[static_cast<std::size_t>(i)]);
    }
    entries.reserve(entries.size() + 3 * keys.size() + 1);
    for (std::size_t n = 0; n < keys.size(); ++n) {
        // Numbered from 1 without gaps, because OnInitDialog stops at the first number that has no
        // code.
        const std::string prefix = Format("unit%zu", n + 1);
        entries.emplace_back(prefix + ".id", keys[n]);
        entries.emplace_back(prefix + ".bm", unitCodes[n]);
        entries.emplace_back(prefix + ".name", names[n]);
    }
    entries.emplace_back("path", path);
    // Bound to the file OnInitDialog read, without reading it again.
    Config written = settings;
    // Only the copy is emptied; after a failed save the kept values are still in settings for the
    // next OK.
    written.RemoveAll();
    written.SetStrings(std::move(entries));
    if (!written.Save()) {
        MessageBox("不能创建文件:" + GetSettingsPath(), {}, MB_OK | MB_ICONERROR);
        return false;
    }
    m_unitKeys = keys;
    m_unitCodes = unitCodes;
    m_fModulus = modulus;
    m_strSavePath = path;
    return true;
}
