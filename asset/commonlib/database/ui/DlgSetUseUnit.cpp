/*
 * Edits the top unit's code, name and nature and writes them through CUnitManagerForTrans. The
 * constructor builds the widgets, and OnInitDialog, run by DoModal before the window opens, fills
 * them from unit_sel and from the present top unit. m_strCode and m_strName stand between the
 * boxes and the checks: DoDataExchange copies them one way or the other, so a handler reads the
 * boxes first and then works on the members. OnOK runs its checks in sequence and stops at the
 * first refusal.
 */
#include "asset/commonlib/database/ui/DlgSetUseUnit.h"

#include <cstdlib>

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/UnitManagerForTrans.h"
#include "asset/commonlib/database/ui/DialogButtons.h"
#include "platform/ui/MessageSink.h"

namespace Tessilon {

namespace {

const char* const kUseUnitNatures[] = {"0 医疗", "1 科研", "2 教学", "3 行政", "4 其他"};
constexpr int kUseUnitTextLimit = 100;

// Scans for the first entry that is not less than the text, which keeps the list sorted as long as
// it was sorted before: with "01 A" and "03 C" present, "02 B" goes in at index 1. An equal text
// goes in front of its twin.
void UseUnitAddSorted(QComboBox* box, const QString& text)
{
    int at = 0;
    while (at < box->count() && box->itemText(at) < text)
        ++at;
    box->insertItem(at, text);
}

}  // namespace

// The raw pointers are children of the dialog, which deletes them; they are valid as long as this
// struct lives.
struct CDlgSetUseUnit::Window {
    QDialog dialog;
    QComboBox* code = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* nature = nullptr;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

CDlgSetUseUnit::CDlgSetUseUnit(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("设置使用单位"));
    w.dialog.setFont(QFont(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}, 9));
    auto* form = new QFormLayout;
    w.code = new QComboBox(&w.dialog);
    w.code->setObjectName(QStringLiteral("1249"));
    w.code->setEditable(true);
    // By default an editable combo box adds typed text to its list on Enter; this keeps the list
    // to what OnInitDialog put there.
    w.code->setInsertPolicy(QComboBox::NoInsert);
    w.code->lineEdit()->setMaxLength(kUseUnitTextLimit);
    form->addRow(QStringLiteral("单位编码："), w.code);
    w.name = new QLineEdit(&w.dialog);
    w.name->setObjectName(QStringLiteral("1251"));
    w.name->setMaxLength(kUseUnitTextLimit);
    form->addRow(QStringLiteral("单位名称："), w.name);
    w.nature = new QComboBox(&w.dialog);
    w.nature->setObjectName(QStringLiteral("1556"));
    form->addRow(QStringLiteral("单位性质："), w.nature);
    // The activated signal comes from a choice by the user, not from calls in code, so filling the
    // list or setting the edit text does not start the splitting.
    QObject::connect(w.code, qOverload<int>(&QComboBox::activated), &w.dialog, [this] { OnCbnSelchangeCode(); });

    QBoxLayout* buttons = NewOkCancelRow(w.dialog, [this] { OnOK(); });
    auto* layout = new QVBoxLayout(&w.dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

CDlgSetUseUnit::~CDlgSetUseUnit() = default;

QDialog* CDlgSetUseUnit::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSetUseUnit::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// With save true the boxes go into the members, otherwise the members go into the boxes. The
// nature is not part of this; OnOK reads it from its combo box.
void CDlgSetUseUnit::DoDataExchange(bool save)
{
    Window& w = *m_pWindow;
    if (save) {
        m_strCode = w.code->currentText().toStdString();
        m_strName = w.name->text().toStdString();
    } else {
        w.code->setEditText(QString::fromStdString(m_strCode));
        w.name->setText(QString::fromStdString(m_strName));
    }
}

bool CDlgSetUseUnit::OnInitDialog()
{
    Window& w = *m_pWindow;
    w.code->clear();
    m_mapUnits.clear();
    try {
        const mysqlpp::StoreQueryResult rows =
            SqlStore(MysqlppConnectionManager::GetInstance()->GetConnection(), "Select * from unit_sel");
        for (const mysqlpp::Row& row : rows) {
            if (row.size() < 2)
                continue;
            const std::string code = SqlFieldText(row[0]);
            const std::string name = SqlFieldText(row[1]);
            UseUnitAddSorted(w.code, QString::fromStdString(code + " " + name));
            m_mapUnits[code] = name;
        }
    } catch (const mysqlpp::Exception&) {
        // No list to offer: the code is typed.
    }

    CUnitManagerForTrans* units = CUnitManagerForTrans::GetInstance();
    int id = 0;
    bool noSuperior = false;
    std::string code, superior, name, nature;
    const bool haveTop = units->IsHaveTopUnit(id, code, noSuperior, superior, name, nature);
    if (haveTop) {
        // A top unit with a superior shows both codes joined: superior "01" and code "02" give
        // "0102".
        m_strCode = noSuperior ? code : superior + code;
        m_strName = name;
    }
    w.nature->clear();
    for (int i = 0; i < static_cast<int>(std::size(kUseUnitNatures)); ++i)
        w.nature->addItem(QString::fromUtf8(kUseUnitNatures[i]), i);
    // Empty text gives 0, which selects the first nature. A number outside 0 to 4 is not found, so
    // the index becomes -1 and OnOK asks for a choice.
    const int number = std::atoi(nature.c_str());
    w.nature->setCurrentIndex(w.nature->findData(number));
    // Matches the count test in OnOK, which writes nothing once there is more than one unit.
    if (haveTop && units->GetUnitCount() > 1) {
        w.code->setEnabled(false);
        w.name->setEnabled(false);
        w.nature->setEnabled(false);
    }
    // Has to follow the filling of the list, because the first entry put into an empty combo box
    // becomes its current text.
    DoDataExchange(false);
    w.code->setFocus(Qt::OtherFocusReason);
    return true;
}

void CDlgSetUseUnit::OnCbnSelchangeCode()
{
    DoDataExchange(true);
    const std::string entry = m_pWindow->code->currentText().toStdString();
    const std::size_t blank = entry.find(' ');
    // Cuts at the first blank, so a name may hold blanks itself: "0102 East Wing" gives "0102" and
    // "East Wing". An entry without a blank is all code and empties the name.
    m_strCode = entry.substr(0, blank);
    m_strName = blank == std::string::npos ? std::string() : entry.substr(blank + 1);
    DoDataExchange(false);
}

void CDlgSetUseUnit::OnOK()
{
    Window& w = *m_pWindow;
    DoDataExchange(true);
    auto refuse = [](const char* text, QWidget* focus) {
        MessageBox(text, {}, MB_OK | MB_ICONERROR);
        focus->setFocus(Qt::OtherFocusReason);
    };
    if (m_strCode.empty())
        return refuse("代码不能为空!请填写", w.code);
    // Typed text may still have the form "code name"; what follows the first blank is dropped.
    // Text that starts with a blank becomes empty here, hence the second test.
    m_strCode = m_strCode.substr(0, m_strCode.find(' '));
    if (m_strCode.empty())
        return refuse("代码不能为空!请填写", w.code);
    if (m_strCode.size() % 2 != 0)
        return refuse("代码必须为双数,请重新填写!", w.code);
    if (m_strName.empty())
        return refuse("单位名称不能为空!请填写", w.name);
    if (w.nature->currentIndex() < 0)
        return refuse("单位性质不能为空!请选择", w.nature);
    CUnitManagerForTrans* units = CUnitManagerForTrans::GetInstance();
    if (units->GetUnitCount() <= 1) {
        // The item data holds the bare number, so the third entry is passed on as "2" without its
        // label.
        const std::string nature = std::to_string(w.nature->currentData().toInt());
        if (!units->ReplaceTopUnit(m_strCode, m_strName, nature))
            return;
    }
    w.dialog.accept();
}

}  // namespace Tessilon
