/*
 * Shows a folder list above a button bar and keeps it in step with the document's current unit.
 * The constructor registers the view with the document, whose updates then arrive in OnUpdate and
 * reload the list. The folder is worked out afresh from the document's database, unit key and task
 * time whenever it is needed, so no path is stored here. ReleaseDocument ends the registration and
 * must run while the document still exists; afterwards the folder is empty and adding or
 * refreshing does nothing.
 */
#include "client/tableviews/AttachmentView.h"

#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QIcon>
#include <QResizeEvent>
#include <QStyle>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/AttachmentCopy.h"
#include "client/tableviews/ButtonTaskTime.h"
#include "common/fileutil/FileUtil.h"
#include "platform/ui/FileDialog.h"
#include "report/database/FhDBFDatabase.h"
#include "report/ui/FolderList.h"

namespace Quarne {

namespace {

constexpr int kAttachmentButtonHeight = 22;

// Icon 460 when the resources hold it; else the style's file picture.
QIcon AttachmentButtonIcon()
{
    // An icon made from a missing file is not null in Qt, so the list of sizes tells whether the
    // picture was found.
    const QIcon icon(QStringLiteral(":/icons/460.png"));
    if (!icon.availableSizes().isEmpty())
        return icon;
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

CAttachmentView::CAttachmentView(CFhBaseDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("59649"));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_pFolderList = new CFolderList(this);
    m_pFolderList->setObjectName(QStringLiteral("208"));
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("caption"));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setAutoFillBackground(true);
    m_pButtonBar = bar;
    // Made after the bar, the buttons lie above it.
    m_pButtons[0] = NewButton(kAddButtonId, "加入附件", 10, 80);
    // The second button starts 7 pixels after the first one ends: 10 + 80 + 7 = 97.
    m_pButtons[1] = NewButton(kDeleteButtonId, "删除", 10 + 80 + 7, 60);
    QObject::connect(m_pButtons[0], &QPushButton::clicked, this, [this] { OnAddFiles(); });
    QObject::connect(m_pButtons[1], &QPushButton::clicked, this, [this] { OnDeleteFiles(); });
    if (m_pDocument != nullptr)
        m_pDocument->AddView(this);
}

CAttachmentView::~CAttachmentView()
{
    ReleaseDocument();
}

CButtonTaskTime* CAttachmentView::NewButton(unsigned id, const char* text, int left, int width)
{
    auto* button = new CButtonTaskTime(this);
    button->setObjectName(QString::number(id));
    button->setText(QString::fromUtf8(text));
    button->setFont(font());
    button->setIcon(AttachmentButtonIcon());
    // The buttons take focus by Tab but not by a mouse click.
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(left, 2, width, kAttachmentButtonHeight);
    return button;
}

void CAttachmentView::ReleaseDocument()
{
    // Clearing the pointer makes a second call harmless, as when the destructor runs after the
    // window has already let go.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
    m_pDocument = nullptr;
}

void CAttachmentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    // At a height of 300 the list takes 0 to 270, the bar starts at 270, and a button 22 high sits
    // at 270 + (30 - 22) / 2 = 274. The buttons are children of the view, not of the bar, so they
    // have to be moved along with it.
    m_pButtonBar->setGeometry(0, height - kButtonBarHeight, width, kButtonBarHeight);
    m_pFolderList->setGeometry(0, 0, width, height - kButtonBarHeight);
    for (CButtonTaskTime* button : m_pButtons) {
        const QRect place = button->geometry();
        const int top = height - kButtonBarHeight + (kButtonBarHeight - place.height()) / 2;
        button->setGeometry(place.left(), top, place.width(), place.height());
    }
}

std::string CAttachmentView::GetAttachmentFolder() const
{
    // Without a document, database or unit the path is empty, which callers take as having no
    // folder.
    if (m_pDocument == nullptr || m_pDocument->GetCurrentDatabase() == nullptr)
        return {};
    const std::string& unit = m_pDocument->GetCurrentUnitKey();
    if (unit.empty())
        return {};
    return m_pDocument->GetCurrentDatabase()->GetAttachmentFolder(unit.c_str(), m_pDocument->GetCurTaskTime());
}

void CAttachmentView::RefreshFolder()
{
    if (m_pDocument == nullptr)
        return;
    m_pFolderList->ShowFolder(GetAttachmentFolder().c_str());
}

void CAttachmentView::OnUpdate(CDocView* /*sender*/, long hint, void* /*hintObject*/)
{
    if (hint == 1)
        RefreshFolder();
}

void CAttachmentView::OnAddFiles()
{
    // The path is taken once, before the dialog, so the copy and the reload both use the unit that
    // was current when adding began.
    const std::string folder = GetAttachmentFolder();
    if (folder.empty())
        return;
    createSubdir(folder);
    FileDialogRequest request;
    request.open = true;
    request.filter = "所有文件(*.*)|*.*||";
    std::vector<std::string> files;
    if (GetFileNames(request, files))
        (void)CopyAttachmentFiles(folder, files, window());
    // The list is reloaded even after a cancelled dialog or a copy stopped halfway, so it shows
    // whatever did arrive.
    m_pFolderList->ShowFolder(folder.c_str());
}

void CAttachmentView::OnDeleteFiles()
{
    m_pFolderList->DoDeleteSelFiles();
}

}  // namespace Quarne
