#include "client/frame/MDIClientWnd.h"

#include <QPainter>
#include <QResizeEvent>

#include <string>

#include "client/tableviews/FrameResources.h"
#include "client/document/FrameTaskDocument.h"
#include "platform/types/Color.h"
#include "table/Properties.h"

namespace {

// The caption colour of the task settings. The settings files' form is a
// "#" and six hex digits, read as the table library's GetColor reads it
// (the "#" may be missing; a shorter value is black, a byte that is no hex
// digit counts as 0). A bare decimal number is a colour number with red in
// the low byte, as property bags keep colours, and "r,g,b" is read too.
QColor ReadCaptionColor(const std::string& text)
{
    const QString value = QString::fromStdString(text).trimmed();
    if (value.isEmpty())
        return QColor(0, 0, 255);
    const QStringList parts = value.split(',');
    if (parts.size() == 3) {
        int rgb[3] = {0, 0, 0};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            rgb[i] = parts[i].trimmed().toInt(&ok);
            ok = ok && rgb[i] >= 0 && rgb[i] <= 255;
        }
        if (ok)
            return QColor(rgb[0], rgb[1], rgb[2]);
    }
    bool decimal = true;
    for (QChar c : value)
        decimal = decimal && c >= '0' && c <= '9';
    COLORREF colour = 0;
    if (decimal) {
        const qlonglong number = value.toLongLong(&decimal);
        decimal = decimal && number <= 0xFFFFFF;
        colour = static_cast<COLORREF>(number);
    }
    if (!decimal) {
        Properties settings;
        settings.SetString("color", value.toStdString().c_str());
        colour = settings.GetColor("color", RGB(0, 0, 255));
    }
    return QColor(int(GetRValue(colour)), int(GetGValue(colour)), int(GetBValue(colour)));
}

}  // namespace

CMDIClientWnd::CMDIClientWnd(std::function<CFrameTaskDocument*()> taskDocument, QWidget* parent)
    : QMdiArea(parent), m_taskDocument(std::move(taskDocument)), m_picture(FrameBitmap(313))
{
    setObjectName(QStringLiteral("59648"));
}

void CMDIClientWnd::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    viewport()->update();  // the picture is stretched to the new size
}

void CMDIClientWnd::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    if (!m_picture.isNull())
        painter.drawImage(area, m_picture);
    CFrameTaskDocument* doc = m_taskDocument ? m_taskDocument() : nullptr;
    if (doc == nullptr)
        return;
    const QString show = QString::fromStdString(doc->GetTaskSetting("program.bgtext.show")).trimmed().toLower();
    if (show != QStringLiteral("true") && show != QStringLiteral("1"))
        return;
    const std::string title = doc->GetTitle();
    const QString text = '(' + QString::fromStdString(title.substr(0, title.find('.'))) + ')';
    const QColor color = ReadCaptionColor(doc->GetTaskSetting("program.bgtext.color"));
    int height = -28;
    bool ok = false;
    const int size = QString::fromStdString(doc->GetTaskSetting("program.bgtext.size")).trimmed().toInt(&ok);
    if (ok && size >= -500 && size <= 500 && size != 0)
        height = size;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(height < 0 ? -height : height);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(color);
    QRect box = area;
    box.setTop(area.center().y() + 20);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}
