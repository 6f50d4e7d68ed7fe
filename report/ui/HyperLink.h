#pragma once

// A text that looks and acts like a link: it shows its URL (or its own
// text), in the link colour, the visited colour once opened, the hover
// colour under the mouse, underlined, with the pointing hand and the URL as
// its tool tip; a click opens the URL through the desktop. A URL that
// cannot be opened shows "Unable to open hyperlink:" and the reason, and
// leaves the link unvisited.

#include <string>

#include <QCursor>
#include <QLabel>

#include "platform/types/Color.h"
#include "report/ReportExport.h"

class REPORT_API CHyperLink : public QLabel {
public:
    explicit CHyperLink(QWidget* parent = nullptr);
    ~CHyperLink() override;

    // What a dialog's static control did on subclassing: an empty URL takes
    // the text, an empty text the URL.
    void PreSubclassWindow();

    void SetURL(const std::string& url);
    std::string GetURL() const { return m_strURL; }
    // A hover colour of -1 is the highlight colour.
    void SetColours(COLORREF link, COLORREF visited, COLORREF hover = static_cast<COLORREF>(-1));
    COLORREF GetLinkColour() const { return m_crLinkColour; }
    COLORREF GetVisitedColour() const { return m_crVisitedColour; }
    COLORREF GetHoverColour() const { return m_crHoverColour; }
    void SetVisited(bool visited);
    bool GetVisited() const { return m_bVisited; }
    void SetLinkCursor(const QCursor& cursor);
    QCursor GetLinkCursor() const { return m_hLinkCursor; }
    void SetUnderline(bool underline);
    bool GetUnderline() const { return m_bUnderline; }
    void SetAutoSize(bool autoSize);
    bool GetAutoSize() const { return m_bAdjustToFit; }

    // The colour the text shows now.
    COLORREF GetTextColour() const;
    // What a click does.
    void OnClicked();

protected:
    // 33 when the desktop opened the URL, 31 (no association) otherwise.
    int GotoURL(const std::string& url, int show);
    void ReportError(int code);
    void PositionWindow();
    void SetDefaultCursor();

    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ApplyLook();

    COLORREF m_crLinkColour;
    COLORREF m_crVisitedColour;
    COLORREF m_crHoverColour;
    bool m_bOverControl = false;
    bool m_bVisited = false;
    bool m_bUnderline = true;
    bool m_bAdjustToFit = true;
    std::string m_strURL;
    QCursor m_hLinkCursor;
};
