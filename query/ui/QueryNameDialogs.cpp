#include "query/ui/QueryNameDialogs.h"

#include <boost/regex.hpp>

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/text/Text.h"
#include "query/TemplateName.h"
#include "query/ui/QueryDialog.h"

namespace {

constexpr const char* kIDRule = "查询表ID只能以字母或下划线开头且由字母、数字以及下划线组成的字符串构成";

// The name and ID checks both table dialogs make, in their order.
bool NameDialogTableFieldsPass(const std::string& name, const std::string& id)
{
    if (name.empty()) {
        Query::RefuseQueryDialog("查询表名不能为空");
        return false;
    }
    if (id.empty()) {
        Query::RefuseQueryDialog("查询表ID不能为空");
        return false;
    }
    if (!Query::IsQueryTableID(id)) {
        Query::RefuseQueryDialog(kIDRule);
        return false;
    }
    return true;
}

bool NameDialogNamePasses(const std::string& name)
{
    if (Query::IsValidTemplateName(name))
        return true;
    Query::RefuseQueryDialog(Query::MSG_INVALID_NAME);
    return false;
}

QLabel* NameDialogLabel(QWidget* dialog, const char* text)
{
    return new QLabel(QString::fromUtf8(text), dialog);
}

}  // namespace

namespace Query {

bool IsQueryTableID(const std::string& id)
{
    static const boost::regex pattern("[a-zA-Z_][a-zA-Z0-9_]*");
    return boost::regex_match(id, pattern);
}

// --- 133 ------------------------------------------------------------------------

struct CDlgInputNewQueryTemplate::Window {
    QueryDialog dialog;
    QLineEdit* name;
    QRadioButton* kinds[4];

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "133", QStringLiteral("请输入新建信息"), std::move(onOk)),
          name(NewQueryDialogEdit(&dialog, "1003"))
    {
        auto* form = new QFormLayout;
        form->addRow(NameDialogLabel(&dialog, "模板名称"), name);
        auto* group = new QGroupBox(QStringLiteral("模板类型"), &dialog);
        auto* radios = new QVBoxLayout(group);
        const char* texts[] = {"分析表", "横向过录", "纵向过录", "多维分析"};
        for (int i = 0; i < 4; ++i) {
            kinds[i] = new QRadioButton(QString::fromUtf8(texts[i]), group);
            kinds[i]->setObjectName(QString::number(1012 + i));
            radios->addWidget(kinds[i]);
        }
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addWidget(group);
        layout->addLayout(NewQueryDialogButtons(&dialog));
    }
};

CDlgInputNewQueryTemplate::CDlgInputNewQueryTemplate(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgInputNewQueryTemplate::~CDlgInputNewQueryTemplate() = default;

QDialog* CDlgInputNewQueryTemplate::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgInputNewQueryTemplate::DoModal()
{
    Window& w = *m_pWindow;
    w.name->setText(QString::fromStdString(m_strTemplateName));
    const bool fixed = m_nKind >= 1 && m_nKind <= 3;
    w.kinds[fixed ? m_nKind - 1 : 0]->setChecked(true);
    for (int i = 0; i < 3; ++i)
        w.kinds[i]->setEnabled(!fixed);
    w.kinds[3]->setEnabled(true);
    return w.dialog.Run();
}

void CDlgInputNewQueryTemplate::OnOK()
{
    Window& w = *m_pWindow;
    const std::string name = QueryDialogText(w.name);
    const std::string tableName(Text::Trim(m_strQueryTableName));
    const std::string tableID(Text::Trim(m_strQueryTableID));
    if (name.empty()) {
        RefuseQueryDialog("查询模板名不能为空");
        return;
    }
    if (!NameDialogNamePasses(name) || !NameDialogTableFieldsPass(tableName, tableID))
        return;
    m_strTemplateName = name;
    m_strQueryTableName = tableName;
    m_strQueryTableID = tableID;
    m_nKind = 4;
    for (int i = 0; i < 3; ++i)
        if (w.kinds[i]->isChecked())
            m_nKind = i + 1;
    w.dialog.Close(QDialog::Accepted);
}

// --- 228 ------------------------------------------------------------------------

struct CDlgInputQueryTable::Window {
    QueryDialog dialog;
    QLineEdit* name;
    QLineEdit* id;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "228", QStringLiteral("请输入新建信息"), std::move(onOk)),
          name(NewQueryDialogEdit(&dialog, "1004")),
          id(NewQueryDialogEdit(&dialog, "1005"))
    {
        auto* form = new QFormLayout;
        form->addRow(NameDialogLabel(&dialog, "查询名称"), name);
        form->addRow(NameDialogLabel(&dialog, "查询标识"), id);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addLayout(NewQueryDialogButtons(&dialog));
    }
};

CDlgInputQueryTable::CDlgInputQueryTable(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgInputQueryTable::~CDlgInputQueryTable() = default;

QDialog* CDlgInputQueryTable::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgInputQueryTable::DoModal()
{
    m_pWindow->name->setText(QString::fromStdString(m_strQueryTableName));
    m_pWindow->id->setText(QString::fromStdString(m_strQueryTableID));
    return m_pWindow->dialog.Run();
}

void CDlgInputQueryTable::OnOK()
{
    const std::string name = QueryDialogText(m_pWindow->name);
    const std::string id = QueryDialogText(m_pWindow->id);
    if (!NameDialogTableFieldsPass(name, id))
        return;
    m_strQueryTableName = name;
    m_strQueryTableID = id;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

// --- 135 ------------------------------------------------------------------------

struct CDlgInputName::Window {
    QueryDialog dialog;
    QLineEdit* name;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "135", QStringLiteral("请输入"), std::move(onOk)), name(NewQueryDialogEdit(&dialog, "1012"))
    {
        auto* form = new QFormLayout;
        form->addRow(NameDialogLabel(&dialog, "名称"), name);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addLayout(NewQueryDialogButtons(&dialog));
    }
};

CDlgInputName::CDlgInputName(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

CDlgInputName::~CDlgInputName() = default;

QDialog* CDlgInputName::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgInputName::DoModal()
{
    m_pWindow->name->setText(QString::fromStdString(m_strName));
    return m_pWindow->dialog.Run();
}

void CDlgInputName::OnOK()
{
    const std::string name = QueryDialogText(m_pWindow->name);
    if (name.empty()) {
        RefuseQueryDialog("输入名称不能为空");
        return;
    }
    if (!NameDialogNamePasses(name))
        return;
    m_strName = name;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

// --- 229 ------------------------------------------------------------------------

struct CDlgChangeName::Window {
    QueryDialog dialog;
    QLineEdit* oldName;
    QLineEdit* newName;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "229", QStringLiteral("请输入新名"), std::move(onOk)),
          oldName(NewQueryDialogEdit(&dialog, "1004")),
          newName(NewQueryDialogEdit(&dialog, "1005"))
    {
        oldName->setReadOnly(true);
        auto* form = new QFormLayout;
        form->addRow(NameDialogLabel(&dialog, "原名称"), oldName);
        form->addRow(NameDialogLabel(&dialog, "新名称"), newName);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addLayout(NewQueryDialogButtons(&dialog));
    }
};

CDlgChangeName::CDlgChangeName(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

CDlgChangeName::~CDlgChangeName() = default;

QDialog* CDlgChangeName::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgChangeName::DoModal()
{
    m_pWindow->oldName->setText(QString::fromStdString(m_strOldName));
    m_pWindow->newName->setText(QString::fromStdString(m_strNewName));
    return m_pWindow->dialog.Run();
}

void CDlgChangeName::OnOK()
{
    const std::string name = QueryDialogText(m_pWindow->newName);
    if (name.empty()) {
        RefuseQueryDialog("新名称不能为空");
        return;
    }
    if (!NameDialogNamePasses(name))
        return;
    m_strNewName = name;
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Query
