/*
 * Edits, checks and stores the depreciation formula of each method in one catalogue. LoadFormulas
 * fills a cache from the database, OnInitDialog builds the editor and the method box, and
 * ShowFormula puts a cached formula into the editor. SaveFormula writes to the database first and
 * updates the cache after success. Scintilla's save point is the shared record of unsaved edits:
 * it is set after loading and after a reported save, and it is asked before a method change or
 * close.
 */
#include "asset/finance/DlgZhejiuFormula.h"

#include <algorithm>
#include <cstdlib>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <mysql++/mysql++.h>

#include <Qsci/qsciscintilla.h>

#include "asset/common/ScintillaWnd.h"
#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/AuthorityGuard.h"
#include "asset/commonlib/database/TableFactory.h"
#include "asset/commonlib/database/TableFactoryManager.h"
#include "asset/finance/ScriptErrorCollector.h"
#include "asset/finance/ZheJiuFormulaSet.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "script/ScriptEngine.h"
#include "table/Table.h"
#include "table/grid/TableEditWnd.h"

namespace {

// Scintilla's messages.
// The server's error for a value longer than its column.
constexpr int kDataTooLong = 1406;
constexpr unsigned kSetCodePage = 2037;
constexpr unsigned kStyleClearAll = 2050;
constexpr unsigned kSetSavePoint = 2014;
constexpr unsigned kGetModify = 2159;
constexpr unsigned long kUtf8CodePage = 65001;
// Scintilla's default style, from which the clear-all message resets the other styles.
constexpr int kDefaultStyle = 32;
// Scintilla's C-like lexer that ignores the letter case of keywords.
constexpr int kCaseBlindCLexer = 35;

// The formula set compiles with the wrapper's line as line 0.
constexpr int kFirstLine = 0;

}  // namespace

CDlgZhejiuFormula::CDlgZhejiuFormula(QWidget* parent)
    : QDialog(parent),
      m_pGrid(std::make_unique<CTableEditWnd>()),
      m_pEditor(std::make_unique<Corvasse::CScintillaWnd>()),
      m_pCheck(std::make_unique<TableScriptEngineFactory>())
{
    setObjectName(QStringLiteral("142"));
    setWindowTitle(QStringLiteral("自定义折旧算法"));
    auto* layout = new QVBoxLayout(this);
    if (m_pGrid->Create(this, 5000)) {
        m_pGrid->GetWindow()->setObjectName(QStringLiteral("5000"));
        layout->addWidget(m_pGrid->GetWindow(), 1);
    }
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("1030"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_pEditorArea = new QWidget(this);
    m_pEditorArea->setObjectName(QStringLiteral("1028"));
    // The area gets its layout now; the script editor is created and added to it in OnInitDialog.
    new QVBoxLayout(m_pEditorArea);
    m_pEditorArea->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pEditorArea, 1);

    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("折旧方式"), this);
    label->setObjectName(QStringLiteral("1029"));
    m_pMethods = new QComboBox(this);
    m_pMethods->setObjectName(QStringLiteral("1024"));
    // The user can type into the box, but typed text is not inserted as an entry. This keeps the
    // box's indexes equal to those of m_methods, which SelectedMethod and OnSelchangeMethod rely
    // on.
    m_pMethods->setEditable(true);
    m_pMethods->setInsertPolicy(QComboBox::NoInsert);
    m_pMethods->setMinimumWidth(160);
    row->addWidget(label);
    row->addWidget(m_pMethods);
    row->addStretch();
    const struct {
        const char* id;
        const char* text;
    } captions[] = {{"1025", "语法检查"}, {"1", "保存"}, {"2", "关闭"}};
    for (const auto& caption : captions) {
        auto* button = new QPushButton(QString::fromUtf8(caption.text), this);
        button->setObjectName(QString::fromLatin1(caption.id));
        row->addWidget(button);
        const std::string id = caption.id;
        if (id == "1025")
            connect(button, &QPushButton::clicked, this, [this] { OnSyntaxCheck(); });
        else if (id == "1")
            connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        else {
            // Closing is the default action, and it goes through the overridden reject, which asks
            // about unsaved text.
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, [this] { reject(); });
        }
    }
    layout->addLayout(row);
    // While OnInitDialog fills the box, index changes are ignored; otherwise they would load
    // formulas and change m_strMethod before the right entry is selected.
    connect(m_pMethods, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnSelchangeMethod();
    });
    resize(720, 616);
}

CDlgZhejiuFormula::~CDlgZhejiuFormula()
{
    m_pGrid.reset();
}

void CDlgZhejiuFormula::LoadFormulas(mysqlpp::Connection* connection, int catalogue)
{
    // Stored before the early return below, because SaveFormula needs both even when no formula is
    // loaded.
    m_pConnection = connection;
    m_nCatalogue = catalogue;
    if (m_methods.empty())
        return;
    Authority::Guarded([this] {
        TableFactory* factory = TableFactoryManager::getInstance()->getTableFactory(0);
        std::vector<CTable*> tables;
        if (!factory || !factory->GetTables(tables, &m_script, &m_settings, "资产折旧") || tables.empty())
            return;
        m_pTable = tables.front();
        m_pTable->SetTableModel(nullptr);
        m_pTable->CreateRefTable();
        // The column name is put in backticks because SQL is a reserved word in MySQL.
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
            m_pConnection, "select method, `sql` from calc_zj where type = " + std::to_string(m_nCatalogue));
        for (const mysqlpp::Row& row : rows) {
            const std::string formula = Tessilon::SqlFieldText(row[1]);
            // An empty formula is left out of the cache, and ShowFormula shows a missing entry as
            // empty text, so the user sees the same.
            if (!formula.empty())
                m_formulas[Tessilon::SqlFieldText(row[0])] = formula;
        }
    });
}

bool CDlgZhejiuFormula::OnInitDialog()
{
    if (!m_pGrid->GetWindow())
        return false;
    // Without a table the grid stays empty, but formulas can still be written and saved.
    if (m_pTable) {
        m_pGrid->SetTable(m_pTable);
        m_pGrid->Init();
    }
    // The control is created once, so a second call reuses the one already in the layout.
    if (!m_pEditor->GetControl()) {
        if (!m_pEditor->Create("", ScintillaCore::WND_STYLE_VISIBLE, CRect(0, 0, 100, 100), m_pEditorArea, 5001))
            return false;
        m_pEditorArea->layout()->addWidget(m_pEditor->GetControl());
    }
    Properties& settings = m_pEditor->GetProperties();
    // The editor holds UTF-8, whatever code page the settings name.
    m_pEditor->SendEditor(kSetCodePage, kUtf8CodePage);
    // The order matters: the default style is set, clear-all copies it to the other styles, and
    // then the lexer is chosen. Clearing later would wipe out styles set in between.
    m_pEditor->SetStyle(kDefaultStyle, RGB(0, 0, 0), RGB(255, 255, 255), "Verdana", 0,
                        settings.GetInt("default.fontsize", 10));
    m_pEditor->SendEditor(kStyleClearAll);
    m_pEditor->Init();
    m_pEditor->SetLexer(kCaseBlindCLexer);
    // The setup so far must not count as an edit by the user.
    SetSavePoint();

    m_bFilling = true;
    m_pMethods->clear();
    // Stays -1 when the current method is not in the list. The box then shows no entry and its
    // text is emptied.
    int selected = -1;
    for (std::size_t i = 0; i < m_methods.size(); ++i) {
        m_pMethods->addItem(QString::fromStdString(m_methods[i].second));
        if (m_methods[i].first == m_strMethod)
            selected = static_cast<int>(i);
    }
    m_pMethods->setCurrentIndex(selected);
    if (selected < 0)
        m_pMethods->setEditText(QString());
    m_bFilling = false;
    // The index change was ignored during filling, so the formula is shown directly here.
    if (selected >= 0)
        ShowFormula(m_strMethod);
    setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

int CDlgZhejiuFormula::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgZhejiuFormula::ShowFormula(const std::string& method)
{
    // Looking up with find keeps the cache free of empty entries for methods that were merely
    // viewed.
    auto found = m_formulas.find(method);
    m_pEditor->SetText(found == m_formulas.end() ? "" : found->second.c_str());
    // Text put in by the program is not an edit; without a new save point, the next method change
    // would ask about saving it.
    SetSavePoint();
}

bool CDlgZhejiuFormula::IsModified() const
{
    // False before the control exists, so closing a dialog whose editor was never created asks
    // nothing.
    return m_pEditor->GetControl() && m_pEditor->SendEditor(kGetModify) != 0;
}

void CDlgZhejiuFormula::SetSavePoint()
{
    if (m_pEditor->GetControl())
        m_pEditor->SendEditor(kSetSavePoint);
}

std::string CDlgZhejiuFormula::SelectedMethod() const
{
    // Typing can leave the index on the old entry while the text differs. Comparing both returns
    // "" in that case, so saving fails instead of overwriting the formula of the earlier entry.
    const int index = m_pMethods->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_methods.size()) ||
        m_pMethods->currentText() != m_pMethods->itemText(index))
        return {};
    return m_methods[static_cast<std::size_t>(index)].first;
}

void CDlgZhejiuFormula::OnSelchangeMethod()
{
    const int index = m_pMethods->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_methods.size()))
        return;
    // The box already shows the new method while m_strMethod still names the old one, so the
    // edited text is saved under the method it was written for. m_strMethod must therefore change
    // after this step.
    if (IsModified() &&
        MessageBox("算法已修改, 请问保存吗?", {}, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SaveFormula(m_strMethod);
    m_strMethod = m_methods[static_cast<std::size_t>(index)].first;
    ShowFormula(m_strMethod);
}

bool CDlgZhejiuFormula::SaveFormula(const std::string& method)
{
    // Without a method code there is no key to save under; the callers report the false result as
    // a failure.
    if (method.empty() || !m_pConnection)
        return false;
    const std::string text = m_pEditor->GetText();
    const bool saved = Authority::Guarded([&] {
        try {
            // One statement covers new and existing formulas: values(`sql`) is the text offered
            // for insertion. Replacing a formula relies on a unique key over type and method;
            // without one, each save would add a row.
            Tessilon::SqlExec(m_pConnection, "insert into calc_zj (type, method, `sql`) values (" +
                                                 std::to_string(m_nCatalogue) + ", " +
                                                 Tessilon::SqlTextLiteral(m_pConnection, method) + ", " +
                                                 Tessilon::SqlTextLiteral(m_pConnection, text) +
                                                 ") on duplicate key update `sql` = values(`sql`)");
        } catch (const mysqlpp::BadQuery& error) {
            // Other database errors go on unchanged. The length error is thrown again with the
            // same number and with the two sizes added to its text.
            if (error.errnum() != kDataTooLong)
                throw;
            throw mysqlpp::BadQuery(std::string(error.what()) + "\n" + FormulaLimitText(text.size()),
                                    error.errnum());
        }
    });
    // What the server refused is no stored formula: the editor shows the
    // stored one when the method is chosen again.
    if (saved)
        m_formulas[method] = text;
    return saved;
}

std::string CDlgZhejiuFormula::FormulaLimitText(std::size_t size) const
{
    // Zero means the limit is unknown, whether the query failed, found no row or gave no number;
    // the message then names just the formula's size.
    long long limit = 0;
    try {
        // Asks for the length in bytes, not characters, because the size it is compared with is a
        // byte count. For a TEXT column this is 65535, so a formula of 70000 bytes is reported
        // with both numbers.
        const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
            m_pConnection, "select CHARACTER_OCTET_LENGTH from information_schema.COLUMNS where TABLE_SCHEMA = "
                           "database() and TABLE_NAME = 'calc_zj' and COLUMN_NAME = 'sql'");
        if (rows.num_rows() > 0)
            limit = std::atoll(Tessilon::SqlFieldText(rows[0][0]).c_str());
    } catch (const mysqlpp::BadQuery&) {
        // The server's own text of the refusal is shown all the same.
    }
    if (limit <= 0)
        return Format("算法有%zu字节，超过了数据库中算法的最大长度。", size);
    return Format("算法有%zu字节，数据库中算法最多%lld字节。", size, limit);
}

void CDlgZhejiuFormula::OnOK()
{
    // Saves under the entry shown in the box, unlike the prompts, which use m_strMethod. A failed
    // save sets no save point, so the text still counts as modified and closing asks again.
    if (SaveFormula(SelectedMethod())) {
        MessageBox("保存成功", {}, MB_OK | MB_ICONINFORMATION);
        SetSavePoint();
    } else {
        MessageBox("失败", {}, MB_OK | MB_ICONERROR);
    }
}

void CDlgZhejiuFormula::OnSyntaxCheck()
{
    // The script needs a name even when no form was loaded.
    const std::string id = m_pTable ? m_pTable->GetTableID() : std::string("zj");
    // The check compiles the wrapped and preprocessed text, not the bare formula, so the line
    // numbers it reports include the wrapper.
    const std::string text = CScriptEngine::PredealScript(CZheJiuFormulaSet::WrapFormula(id, m_pEditor->GetText()));
    m_pCheck->BindTable(m_pTable);
    CompiledScript* script = nullptr;
    std::vector<ScriptErrorReport> errors;
    {
        // The collector has to exist while Compile runs, and its errors are copied out before the
        // block ends.
        Finance::CScriptErrorCollector collector;
        script = m_pCheck->GetEngine()->Compile(text.c_str(), id.c_str(), kFirstLine);
        errors = collector.Errors();
    }
    if (script) {
        // The compiled script served just as proof of correct syntax; it is destroyed without
        // being run.
        m_pCheck->GetEngine()->DestroyScript(script);
        MessageBox("语法检查通过", {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Just the first error is shown. If none was collected, a default report stands in for it.
    const ScriptErrorReport error = errors.empty() ? ScriptErrorReport() : errors.front();
    // Lines of the formula itself: the wrapper adds one before it.
    const int line = std::max(1, error.line - kFirstLine);
    MessageBox(Format("语法检查未通过：第%d行：%s", line, error.message.c_str()), {}, MB_OK | MB_ICONERROR);
}

void CDlgZhejiuFormula::reject()
{
    // Cancel keeps the dialog open, No closes it and drops the edit, and Yes closes it only if the
    // save succeeds. After a failed save the text stays in the editor.
    if (IsModified()) {
        const int answer = MessageBox("算法已修改, 请问保存吗?", {}, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            if (!SaveFormula(m_strMethod)) {
                MessageBox("失败", {}, MB_OK | MB_ICONERROR);
                return;
            }
            MessageBox("保存成功", {}, MB_OK | MB_ICONINFORMATION);
            SetSavePoint();
        }
    }
    QDialog::reject();
}
