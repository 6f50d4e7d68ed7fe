// The controls of the toolbars: buttons with their pictures, the combos of
// zoom, money unit, font, size and line type.
#include "client/frame/MainFrame.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "client/tableviews/CommandBarTables.h"
#include "client/frame/FrameObjectName.h"
#include "client/tableviews/FrameResources.h"
#include "client/frame/LineTypeSelecter.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandRouter.h"
#include "report/tables/TableUtil.h"

namespace {

// Used by GetZoomScale for text that is no integer and for a number outside the limits. A 0 passes
// without it, since it means fit.
const char* const kZoomMessage = "请输入一个介于10到400之间的整数";

}  // namespace

CLineTypeSelecter* CMainFrame::GetLineTypeSelecter() const
{
    // Null until a toolbar with entry 33921 has been built, and again once that bar is destroyed,
    // so callers must test the result.
    return m_wndLineType.data();
}

// Turns one table entry into a widget or action on the bar. Entries with a control of their own
// return inside the switch; the others leave it and become actions. The id serves as object name,
// by which the getters below find the combos again.
void CMainFrame::AddCommandBarControl(QToolBar* bar, unsigned resource, const CommandBarEntry& entry)
{
    const QString text = QString::fromStdString(entry.text);
    switch (entry.id) {
    case 0:
        bar->addSeparator();
        return;
    case 119: {
        auto* combo = new QComboBox(bar);
        combo->setObjectName(FrameObjectName(119));
        combo->setEditable(true);
        // The order is fixed by SetMoneyUnit, which selects by index: 0 for 1, 1 for 1000, 3 for
        // 100000000.
        combo->addItems({QStringLiteral("元"), QStringLiteral("千元"), QStringLiteral("万元"), QStringLiteral("亿元")});
        // The task document takes the choice (OnCurrencyUnitExecute).
        connect(combo, &QComboBox::activated, this, [this] { (void)m_router->Execute(119, CommandSource::User); });
        bar->addWidget(new QLabel(text, bar));
        bar->addWidget(combo);
        return;
    }
    case 1054: {
        auto* combo = new QComboBox(bar);
        combo->setObjectName(FrameObjectName(1054));
        combo->setEditable(true);
        combo->setFixedWidth(65);
        for (const char* item : {"200%", "160%", "120%", "100%", "75%", "50%", "25%", "自适应"})
            combo->addItem(QString::fromUtf8(item));
        // Index 3 is "100%", the scale GetZoomScale also returns when there is no combo.
        combo->setCurrentIndex(3);
        bar->addWidget(combo);
        // A zoom chosen or typed goes to the active table view.
        connect(combo, &QComboBox::activated, this, [this] { (void)m_router->Execute(1054, CommandSource::User); });
        return;
    }
    case 40442: {
        auto* combo = new QFontComboBox(bar);
        combo->setObjectName(FrameObjectName(40442));
        combo->setEditable(false);
        bar->addWidget(combo);
        connect(combo, &QComboBox::activated, this, [this] { (void)m_router->Execute(40442, CommandSource::User); });
        return;
    }
    case 40443: {
        auto* combo = new QComboBox(bar);
        combo->setObjectName(FrameObjectName(40443));
        for (int size : QFontDatabase::standardSizes())
            combo->addItem(QString::number(size));
        bar->addWidget(combo);
        connect(combo, &QComboBox::activated, this, [this] { (void)m_router->Execute(40443, CommandSource::User); });
        return;
    }
    case 33921:
        // The bar owns the combo; a bar made later makes a new one.
        if (m_wndLineType.isNull()) {
            m_wndLineType = new CLineTypeSelecter(bar);
            m_wndLineType->setFixedSize(80, m_wndLineType->sizeHint().height());
            m_wndLineType->setFocusPolicy(Qt::StrongFocus);
            bar->addWidget(m_wndLineType);
        }
        return;
    default:
        break;
    }
    QAction* action = bar->addAction(CommandIcon(entry.id), text);
    action->setObjectName(FrameObjectName(entry.id));
    if (entry.id >= 40448 && entry.id <= 40450)
        action->setVisible(false);
    if (entry.id == 33920) {
        // The border popup of toolbar 141, which can be torn off as "Borders".
        auto* popup = new QMenu(bar);
        popup->setObjectName(FrameObjectName(141));
        popup->setWindowTitle(QStringLiteral("Borders"));
        popup->setTearOffEnabled(true);
        popup->setFixedWidth(115);
        for (const CommandBarEntry& border : ToolBarTable(141)) {
            QAction* item = popup->addAction(CommandIcon(border.id), QString::fromStdString(border.text));
            item->setObjectName(FrameObjectName(border.id));
        }
        // The popup is a child of the bar, so it goes when the bar is deleted. MenuButtonPopup
        // below leaves a click on the button to the action itself; only the arrow opens the
        // borders.
        action->setMenu(popup);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // AddToolBar has already set text under icons for the whole bar; the style set on these three
    // buttons overrides it.
    if (resource == 513 && entry.id >= 32985 && entry.id <= 32987) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// Returns the percentage, 0 for fit, or -1 after telling the user that the entry is refused.
// Callers must test for -1 before scaling.
int CMainFrame::GetZoomScale()
{
    auto* bar = findChild<QToolBar*>(QStringLiteral("502"));
    QComboBox* combo = bar != nullptr ? bar->findChild<QComboBox*>(QStringLiteral("1054")) : nullptr;
    if (combo == nullptr)
        return 100;
    QString text = combo->currentText();
    // Taken before the sign is stripped, because it decides at the end whether the text is
    // rewritten.
    const bool hadPercent = text.trimmed().endsWith('%');
    // Removes a mixed run of trailing spaces and percent signs, so "80 % " becomes "80". Leading
    // spaces stay for the integer test.
    while (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('%')))
        text.chop(1);
    if (text == QStringLiteral("自适应"))
        return 0;
    // Leading zeros are allowed: "075%" is 75, as the number reads.
    const std::string digits = text.toStdString();
    if (!CTableUtil::IsInteger(digits.c_str(), 1)) {
        (void)MessageBox(kZoomMessage, {}, MB_OK);
        return -1;
    }
    // "" and "-" are integers to the test and read as 0, which means fit.
    // A number too long for any type is out of range all the same.
    errno = 0;
    // Read as long long so that 5000000000 is compared at its full value instead of being cut down
    // to an int first.
    long long number = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE)
        number = digits[0] == '-' ? -1 : 401;
    // 0 and 10 to 400 pass; 9, 401 and -5 are refused.
    if ((number != 0 && number < 10) || number > 400) {
        // The entry stays as typed, so the user can mend it.
        (void)MessageBox(kZoomMessage, {}, MB_OK);
        return -1;
    }
    const int value = static_cast<int>(number);
    // "80" is shown as "80%", and "075" as "75%". Text that already had its sign stays as typed.
    if (!hadPercent)
        combo->setEditText(QString::number(value) + '%');
    return value;
}

void CMainFrame::SetMoneyUnit(double unit)
{
    auto* combo = findChild<QComboBox*>(QStringLiteral("119"));
    if (combo == nullptr)
        return;
    // The default covers 10000 and also each unit not matched below, so an unknown unit shows as
    // 万元.
    int index = 2;
    if (unit == 1)
        index = 0;
    else if (unit == 1000)
        index = 1;
    else if (unit == 100000000)
        index = 3;
    // Selecting from code does not emit activated, so command 119 is not run in response.
    combo->setCurrentIndex(index);
}

int CMainFrame::GetMoneyUnitIndex() const
{
    // Only toolbar 131 is searched, so the result is -1 while that bar is not up.
    auto* bar = findChild<QToolBar*>(QStringLiteral("131"));
    QComboBox* combo = bar != nullptr ? bar->findChild<QComboBox*>(QStringLiteral("119")) : nullptr;
    return combo != nullptr ? combo->currentIndex() : -1;
}
