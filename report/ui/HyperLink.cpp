/*
 * Keeps a label's colour, underline, cursor and size in step with a few fields, and opens its URL
 * on a click. The setters of the look and the hover events store their field first and then call
 * ApplyLook, which works the colour out again from the stored state. A click runs from the mouse
 * release through OnClicked to GotoURL, whose result follows the ShellExecute convention: above 32
 * is success, anything lower is an error code that ReportError turns into words.
 */
#include "report/ui/HyperLink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/DesktopOpen.h"

namespace {

COLORREF Rgb(int r, int g, int b)
{
    // Red lies in the low byte and blue in the third, so (85, 26, 139) gives 0x8B1A55. Each part
    // must be 0 to 255, since a larger one would spill into its neighbour.
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

COLORREF HighlightColour()
{
    const QColor colour = QApplication::palette().color(QPalette::Highlight);
    return Rgb(colour.red(), colour.green(), colour.blue());
}

const char* ErrorText(int code)
{
    switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    // Null lets ReportError fall back to a text that carries the number itself.
    default: return nullptr;
    }
}

}  // namespace

CHyperLink::CHyperLink(QWidget* parent)
    : QLabel(parent), m_crLinkColour(Rgb(0, 0, 238)), m_crVisitedColour(Rgb(85, 26, 139)),
      m_crHoverColour(HighlightColour())
{
    SetDefaultCursor();
    ApplyLook();
}

CHyperLink::~CHyperLink() = default;

void CHyperLink::PreSubclassWindow()
{
    // The URL is filled before the text, so a label with only a text links to that text. If both
    // are empty, both stay empty.
    if (m_strURL.empty())
        m_strURL = text().toStdString();
    if (text().isEmpty())
        setText(QString::fromStdString(m_strURL));
    setToolTip(QString::fromStdString(m_strURL));
    ApplyLook();
    PositionWindow();
}

void CHyperLink::SetURL(const std::string& url)
{
    // The shown text is left alone, even when PreSubclassWindow took it from an earlier URL.
    m_strURL = url;
    setToolTip(QString::fromStdString(url));
    PositionWindow();
}

void CHyperLink::SetColours(COLORREF link, COLORREF visited, COLORREF hover)
{
    m_crLinkColour = link;
    m_crVisitedColour = visited;
    // The palette is read during this call, so a later change of the highlight colour is not
    // followed until the colours are set again.
    m_crHoverColour = hover == static_cast<COLORREF>(-1) ? HighlightColour() : hover;
    ApplyLook();
}

void CHyperLink::SetVisited(bool visited)
{
    m_bVisited = visited;
    ApplyLook();
}

void CHyperLink::SetLinkCursor(const QCursor& cursor)
{
    m_hLinkCursor = cursor;
    setCursor(cursor);
}

void CHyperLink::SetUnderline(bool underline)
{
    m_bUnderline = underline;
    ApplyLook();
}

void CHyperLink::SetAutoSize(bool autoSize)
{
    m_bAdjustToFit = autoSize;
    PositionWindow();
}

COLORREF CHyperLink::GetTextColour() const
{
    // Hover wins over visited, and visited over the plain link colour.
    return m_bOverControl ? m_crHoverColour : m_bVisited ? m_crVisitedColour : m_crLinkColour;
}

void CHyperLink::ApplyLook()
{
    // font() and palette() are changed as copies, so each has to be set back on the label to take
    // effect.
    QFont linkFont = font();
    linkFont.setUnderline(m_bUnderline);
    setFont(linkFont);
    const COLORREF colour = GetTextColour();
    QPalette look = palette();
    look.setColor(QPalette::WindowText, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                               static_cast<int>((colour >> 16) & 0xFF)));
    setPalette(look);
    update();
}

void CHyperLink::PositionWindow()
{
    if (m_bAdjustToFit)
        adjustSize();
}

void CHyperLink::SetDefaultCursor()
{
    m_hLinkCursor = QCursor(Qt::PointingHandCursor);
    setCursor(m_hLinkCursor);
}

int CHyperLink::GotoURL(const std::string& url, int)
{
    return Report::OpenWithDesktop(url) ? 33 : 31;
}

void CHyperLink::ReportError(int code)
{
    const char* text = ErrorText(code);
    const std::string reason = text ? text : Format("Unknown Error (%d) occurred.", code);
    MessageBox("Unable to open hyperlink:\n\n" + reason, {}, MB_ICONEXCLAMATION | MB_OK);
}

void CHyperLink::OnClicked()
{
    const int result = GotoURL(m_strURL, 1);
    if (result > 32) {
        SetVisited(true);
        return;
    }
    // A failure also clears the mark of an earlier success, and does so before the message is
    // raised.
    SetVisited(false);
    QApplication::beep();
    ReportError(result);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
}

void CHyperLink::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    m_bOverControl = true;
    ApplyLook();
}

void CHyperLink::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    m_bOverControl = false;
    ApplyLook();
}
