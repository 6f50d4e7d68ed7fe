/*
 * Paints the background of the MDI area: a stretched picture and, when the task's settings ask for
 * it, the task's title in brackets below the middle. The document is fetched through the callback
 * at every paint, so no pointer to a closed task is kept. Unusable colour or size settings fall
 * back to blue and 28 pixels.
 */
#include "client/app/ui/MDIClientWnd.h"

#include <QPainter>
#include <QResizeEvent>

#include <string>

#include "client/app/ui/FrameResources.h"
#include "client/app/ui/FrameTaskDocument.h"

namespace {

// "r,g,b" or a colour number with red in the low byte; false when damaged.
bool ReadCaptionColor(const std::string& text, QColor& color)
{
    const QString value = QString::fromStdString(text).trimmed();
    const QStringList parts = value.split(',');
    bool ok = true;
    if (parts.size() == 3) {
        int rgb[3] = {0, 0, 0};
        // toInt overwrites ok each time, so the loop has to stop at the first bad part; in
        // "300,0,0" the zeros would otherwise hide the 300.
        for (int i = 0; i < 3 && ok; ++i) {
            rgb[i] = parts[i].trimmed().toInt(&ok);
            ok = ok && rgb[i] >= 0 && rgb[i] <= 255;
        }
        if (ok)
            color = QColor(rgb[0], rgb[1], rgb[2]);
        return ok;
    }
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < 0 || number > 0xFFFFFF)
        return false;
    // For example 255 gives pure red and 16711680 pure blue.
    color = QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
    return true;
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
    // The title is cut at its first dot; without a dot find returns npos and substr keeps it
    // whole.
    const QString text = '(' + QString::fromStdString(title.substr(0, title.find('.'))) + ')';
    QColor color(0, 0, 255);
    if (!ReadCaptionColor(doc->GetTaskSetting("program.bgtext.color"), color))
        color = QColor(0, 0, 255);
    int height = -28;
    bool ok = false;
    const int size = QString::fromStdString(doc->GetTaskSetting("program.bgtext.size")).trimmed().toInt(&ok);
    // The sign is dropped below, so -28 and 28 look the same. Zero is refused because setPixelSize
    // needs a positive size.
    if (ok && size >= -500 && size <= 500 && size != 0)
        height = size;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(height < 0 ? -height : height);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(color);
    QRect box = area;
    // Moves just the upper edge, so the text starts 20 pixels below the centre.
    box.setTop(area.center().y() + 20);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}
