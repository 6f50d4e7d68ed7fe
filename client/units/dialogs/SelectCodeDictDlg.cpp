/*
 * Lets the user pick one of the code dictionaries used by the cover table and enter the prefix for
 * generated unit codes. The prefixes are kept in the task's codedictsum.properties, reached
 * through the document's Config object. Clicking a row loads its saved prefix, editing keeps the
 * text within the width, and OK checks the prefix and the row, saves the file and only then
 * accepts. Without a document or that file the dialog is not shown.
 */
#include "client/units/dialogs/SelectCodeDictDlg.h"

#include <charconv>
#include <set>

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace {

std::string CodeDictPrefixKey(int number)
{
    // For example, number 12 gives "codedictnum.12.prefix".
    return Format("codedictnum.%d.prefix", number);
}

std::string WithoutLeadingBlanks(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The whole id must be a number: "12" gives 12, while "12a", an empty id and a value too large for
// int give -1.
int CodeDictNumber(const std::string& id)
{
    int value = -1;
    const auto [at, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    return error == std::errc() && at == id.data() + id.size() && !id.empty() ? value : -1;
}

}  // namespace

int CSelectCodeDictDlg::DoModal()
{
    if (s_pRunner)
        return s_pRunner(*this);
    if (!m_pDocument)
        return IDCANCEL;
    const auto file = Path::FindNoCase(m_pDocument->GetTaskDir(), "codedictsum.properties");
    if (!file) {
        (void)MessageBox("当前执行目录下不存文件\"codedictsum.properties\"!，请确认无误后，再运行该功能!", {},
                         MB_OK | MB_ICONERROR);
        return IDCANCEL;
    }
    // This is the document's own object, not a copy, so a prefix set at OK is also seen by its
    // other users.
    Config& settings = m_pDocument->GetCodeDictSumConfig();
    settings.Attach(file->string().c_str());
    // Counted in GBK bytes, 2 if the file does not say, so one Chinese character fills the default
    // width.
    const int width = settings.GetIntProperty("codedictnum.prefix.width", 2);

    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("477"));
    dialog.setWindowTitle(QStringLiteral("请选择一个代码字典"));
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("1459"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("代码字典名称")});
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 120);
    auto* prefix = new QLineEdit(&dialog);
    prefix->setObjectName(QStringLiteral("1472"));
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("2"));
    // Keeps Cancel from becoming the default button when it has the focus, so Enter still goes to
    // OK.
    cancel->setAutoDefault(false);

    // The distinct dictionaries of the cover's cells, in text order.
    std::set<std::string> ids;
    if (CTable* cover = m_pDocument->GetCoverTable())
        for (int row = 0; row < cover->GetRowCount(); ++row)
            for (int col = 0; col < cover->GetColumnCount(); ++col) {
                const CCell& cell = cover->GetCell(row, col);
                if (cell.IsDictionInputType() && !cell.GetDictName().empty())
                    ids.insert(cell.GetDictName());
            }
    ZelkorTable::DictionFactory* dictions = m_pDocument->GetDictionFactory();
    // An id that the factory does not know, or any id without a factory, still gets a row, with an
    // empty name.
    for (const std::string& id : ids) {
        ZelkorTable::Diction* diction = dictions ? dictions->GetDictionByID(id.c_str()) : nullptr;
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(id),
                                                QString::fromStdString(diction ? diction->GetName() : "")});
        // The number is kept with the row, so that the click and OK handlers need not parse the id
        // again.
        item->setData(0, Qt::UserRole, CodeDictNumber(id));
    }

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list, 1);
    layout->addWidget(new QLabel(QStringLiteral("代码汇总时生成单位代码的前缀"), &dialog));
    layout->addWidget(prefix);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    dialog.resize(300, 320);

    QObject::connect(list, &QTreeWidget::itemClicked, &dialog, [&, this](QTreeWidgetItem* item) {
        // The member changes with each click, before OK, while m_strPrefix is set only on success.
        m_nDictNumber = item->data(0, Qt::UserRole).toInt();
        prefix->setText(QString::fromStdString(settings.GetString(CodeDictPrefixKey(m_nDictNumber), "")));
    });
    // A prefix longer than the width is cut at once, never inside a
    // character.
    QObject::connect(prefix, &QLineEdit::textEdited, &dialog, [&] {
        // Leading blanks do not count towards the width. With width 2, "  ABC" is measured as
        // "ABC", 3 bytes, and becomes "AB"; "  AB" fits and stays as typed until OK strips it.
        const std::string text = WithoutLeadingBlanks(prefix->text().toStdString());
        if (static_cast<int>(Text::GbkLength(text)) > width) {
            prefix->setText(QString::fromStdString(Text::GbkTruncate(text, static_cast<std::size_t>(width))));
            prefix->end(false);
        }
    });
    // Each failed check returns without accepting, so the dialog stays open for another try.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, this] {
        const std::string typed = WithoutLeadingBlanks(prefix->text().toStdString());
        // Too short is refused here, while too long is dealt with during typing. With width 2, "A"
        // is refused and "AB" passes.
        if (static_cast<int>(Text::GbkLength(typed)) < width) {
            (void)MessageBox(Format("用于系统生成的单位代码前缀必须为%d位有效的字符!", width), {},
                             MB_OK | MB_ICONERROR);
            prefix->setFocus();
            prefix->selectAll();
            return;
        }
        QTreeWidgetItem* chosen = list->currentItem();
        // A tree can have a current row that is not selected, so both are tested.
        if (!chosen || !chosen->isSelected()) {
            (void)MessageBox("必须选择一个选项!", {}, MB_OK | MB_ICONWARNING);
            return;
        }
        const int number = chosen->data(0, Qt::UserRole).toInt();
        settings.SetProperty(CodeDictPrefixKey(number), typed.c_str());
        if (!settings.Save()) {
            (void)MessageBox(Format("保存文件%s失败!", settings.GetFileName().c_str()), {}, MB_OK | MB_ICONERROR);
            return;
        }
        // The results are stored only after the file is saved, so IDOK means that the prefix is on
        // disk.
        m_nDictNumber = number;
        m_strPrefix = typed;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
