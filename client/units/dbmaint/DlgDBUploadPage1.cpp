/*
 * Gathers package paths in a list widget, which is their only store until Next copies them to the
 * sheet. Paths enter through the file dialog and leave through the Delete key, which an event
 * filter catches. Repeated paths are turned away on entry, so GetFiles returns the rows as they
 * stand.
 */
#include "client/units/dbmaint/DlgDBUploadPage1.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

CDlgDBUploadPage1::CDlgDBUploadPage1(CSheetDataBaseCombine* sheet)
    : QWizardPage(sheet), m_pSheet(sheet), m_pList(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("选择上报文件"));
    setTitle(QStringLiteral("选择上报文件"));
    m_pList->setObjectName(QStringLiteral("1039"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Allows several rows to be marked, so one press of Delete can remove them together.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setHeaderLabels({QStringLiteral("上报文件")});
    m_pList->header()->setStretchLastSection(true);
    // Key presses go to the focused list and not to the page, so the page has to watch the list to
    // see Delete.
    m_pList->installEventFilter(this);
    auto* choose = new QPushButton(QStringLiteral("选择上报的数据库文件..."), this);
    choose->setObjectName(QStringLiteral("1160"));
    connect(choose, &QPushButton::clicked, this, [this] { OnSelectFiles(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addWidget(choose, 0, Qt::AlignLeft);
}

void CDlgDBUploadPage1::initializePage()
{
    // A null wizard or one of another type makes the cast null, and the button is left alone.
    if (auto* wizard = dynamic_cast<CWizardSheet*>(this->wizard()))
        wizard->SetNextEnabled(true);
}

void CDlgDBUploadPage1::OnSelectFiles()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "fdt";
    request.filter = "快速DBF任务上报文件(*.fdt)|*.fdt|标准xml任务上报文件(*.fap)|*.fap|所有文件(*.*)|*.*||";
    std::vector<std::string> paths;
    if (GetFileNames(request, paths))
        AddFiles(paths);
}

void CDlgDBUploadPage1::AddFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const std::string upper = Text::AsciiUpper(path);
        // The scan includes rows added earlier in the same call, so a path given twice in paths
        // enters once. With c:\a.fdt listed, C:\A.FDT is skipped.
        bool listed = false;
        for (int i = 0; i < m_pList->topLevelItemCount() && !listed; ++i)
            listed = Text::AsciiUpper(m_pList->topLevelItem(i)->text(0).toStdString()) == upper;
        if (!listed)
            m_pList->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(path)}));
    }
}

void CDlgDBUploadPage1::OnDeleteSelected()
{
    // Deleting an item also takes it out of the tree. selectedItems returned a separate list, so
    // the loop is not disturbed by that.
    for (QTreeWidgetItem* item : m_pList->selectedItems())
        delete item;
}

bool CDlgDBUploadPage1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDeleteSelected();
        // True consumes the key press; other events go on to the base class.
        return true;
    }
    return QWizardPage::eventFilter(watched, event);
}

std::vector<std::string> CDlgDBUploadPage1::GetFiles() const
{
    std::vector<std::string> files;
    // Top to bottom, which is also the order in which the loading page receives the packages.
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        files.push_back(m_pList->topLevelItem(i)->text(0).toStdString());
    return files;
}

bool CDlgDBUploadPage1::validatePage()
{
    // Stored before the test, so a refused press also empties the sheet's earlier list.
    m_pSheet->m_vecPackageFiles = GetFiles();
    if (m_pSheet->m_vecPackageFiles.empty()) {
        QApplication::beep();
        (void)MessageBox("请选择要加入的上报文件", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
