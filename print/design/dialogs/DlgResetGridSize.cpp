/*
 * Shows the grid size dialog, works out a new spacing from the tab in front and stores it in
 * m_nGridSize. DoModal copies the public members into the controls through OnInitDialog and then
 * runs the dialog; callers therefore set the page, base and current sizes first. OnOK reads only
 * the current tab, and a refused field returns early with the dialog still open and the members
 * unchanged. The percentages scale m_nBaseGridSize, while the other two tabs scale m_nGridSize.
 */
#include "print/design/dialogs/DlgResetGridSize.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "print/design/dialogs/DesignDialogSupport.h"

namespace ZelkorPrint {

namespace {
// Runs parallel to kGridPercentages: the combo box index picks the factor, so both arrays must
// keep the same order and length. OnOK's check against 8 and the preselected index 2 depend on
// them too.
constexpr double kGridFactors[] = {2.0, 1.5, 1.0, 0.75, 0.6, 0.5, 0.25, 0.1};
const char* const kGridPercentages[] = {"200%", "150%", "100%", "75%", "60%", "50%", "25%", "10%"};
} // namespace

// Holds the dialog by value; the pointers refer to its child widgets, which Qt deletes together
// with it.
struct CDlgResetGridSize::Window {
    QDialog dialog;
    QTabBar* tabs = nullptr;
    QWidget* pages[3] = {};
    QComboBox* percent = nullptr;
    QLineEdit* multiple = nullptr;
    QLineEdit* newSize = nullptr;
    QLineEdit* screenSize = nullptr;
    explicit Window(QWidget* parent) : dialog(parent) {}
};

CDlgResetGridSize::CDlgResetGridSize(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent))
{
    Window& w = *m_pWindow;
    w.dialog.setWindowTitle(QStringLiteral("改变网格大小"));
    w.dialog.setObjectName(QStringLiteral("383"));
    SetDesignDialogFont(w.dialog);
    w.tabs = new QTabBar(&w.dialog);
    w.tabs->setObjectName(QStringLiteral("1312"));
    for (const char* tab : {"缩放比例", "倍数缩放", "高级比例"})
        w.tabs->addTab(QString::fromUtf8(tab));

    // Sets the object name and hands the widget back, so a label can be created, named and added
    // in one expression.
    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    };
    // The reference matters: the loop stores the new pages in the array itself.
    for (QWidget*& page : w.pages)
        page = new QWidget(&w.dialog);
    auto* scale = new QHBoxLayout(w.pages[0]);
    scale->addWidget(named(new QLabel(QStringLiteral("相对原网格大小而言的缩放比例："), w.pages[0]), 1320));
    w.percent = new QComboBox(w.pages[0]);
    w.percent->setObjectName(QStringLiteral("1004"));
    for (const char* item : kGridPercentages)
        w.percent->addItem(QString::fromUtf8(item));
    scale->addWidget(w.percent);

    auto* times = new QHBoxLayout(w.pages[1]);
    times->addWidget(named(new QLabel(QStringLiteral("新网格大小是屏幕网格大小的几倍："), w.pages[1]), 1317));
    w.multiple = NewDesignDialogEdit(w.pages[1], 1318);
    times->addWidget(w.multiple);

    auto* ratio = new QHBoxLayout(w.pages[2]);
    ratio->addWidget(named(new QLabel(QStringLiteral("新的网格大小"), w.pages[2]), 1120));
    ratio->addWidget(named(new QLabel(QStringLiteral(":"), w.pages[2]), 1314));
    ratio->addWidget(named(new QLabel(QStringLiteral("屏幕网格大小"), w.pages[2]), 1313));
    ratio->addWidget(named(new QLabel(QStringLiteral(":"), w.pages[2]), 1319));
    w.newSize = NewDesignDialogEdit(w.pages[2], 1315);
    w.screenSize = NewDesignDialogEdit(w.pages[2], 1316);
    ratio->addWidget(w.newSize);
    ratio->addWidget(w.screenSize);

    auto* layout = new QVBoxLayout(&w.dialog);
    layout->addWidget(w.tabs);
    for (QWidget* page : w.pages)
        layout->addWidget(page);
    layout->addLayout(NewDesignDialogButtons(w.dialog, [this] { OnOK(); }, [this] { OnCancel(); }));
    // Connected last, because adding the first tab already changes the current index and
    // OnSelectTab needs the pages and the combo box to exist.
    QObject::connect(w.tabs, &QTabBar::currentChanged, &w.dialog, [this](int tab) { OnSelectTab(tab); });
}

// Defined here because unique_ptr needs the complete Window to delete it, and the header only
// declares that type.
CDlgResetGridSize::~CDlgResetGridSize() = default;

// The dialog stays owned by this object: the pointer is valid only during its lifetime and must
// not be deleted.
QDialog* CDlgResetGridSize::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgResetGridSize::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgResetGridSize::OnInitDialog()
{
    Window& w = *m_pWindow;
    w.multiple->setText(QString::number(static_cast<double>(m_fMultiple)));
    w.newSize->setText(QString::number(m_nNewGridSize));
    w.screenSize->setText(QString::number(m_nScreenGridSize));
    w.tabs->setCurrentIndex(0);
    // setCurrentIndex sends no signal when tab 0 is already current, so the pages are switched
    // explicitly as well.
    OnSelectTab(0);
}

void CDlgResetGridSize::OnSelectTab(int tab)
{
    Window& w = *m_pWindow;
    for (int i = 0; i < 3; ++i)
        w.pages[i]->setVisible(i == tab);
    // Each return to the first tab starts again at 100%; an earlier percentage is not remembered.
    if (tab == 0)
        w.percent->setCurrentIndex(2);  // "100%"
}

void CDlgResetGridSize::OnOK()
{
    Window& w = *m_pWindow;
    // A current size below one pixel counts as one, so that every range
    // below has a positive bound.
    const int current = std::max(1, m_nGridSize);
    // The shorter side of the page, at least 1, is the upper limit for the new spacing on the
    // multiple tab and feeds the limit of the ratio tab.
    const int m = std::max(1, std::min(m_nPageWidth, m_nPageHeight));
    double result = 0;
    switch (w.tabs->currentIndex()) {
    case 1: {
        double multiple = 0;
        // The limits keep current * multiple between 1 and m. With a current size of 60 and m of
        // 600 the multiple may run from 1/60 to 10, and 1.5 gives 90.
        if (!ReadDesignNumber(w.multiple, 1.0 / current, static_cast<double>(m) / current, multiple))
            return;
        m_fMultiple = static_cast<float>(multiple);
        result = current * multiple;
        break;
    }
    case 2: {
        int screen = 0;
        int wanted = 0;
        // Read before the new size, whose upper limit depends on it. A screen value no larger than
        // current keeps even 1 : screen at one pixel or more.
        if (!ReadDesignInteger(w.screenSize, 1, current, screen))
            return;
        // With screen 3, m 600 and current 60 the limit is 30, and 30 / 3 * 60 gives 600. The
        // product is formed in 64 bits to avoid int overflow, and max keeps the range from being
        // empty when the division yields 0.
        if (!ReadDesignInteger(w.newSize, 1, std::max(1LL, static_cast<long long>(screen) * m / current), wanted))
            return;
        // Both members are stored only after both fields have passed, so they stay a matching
        // pair.
        m_nScreenGridSize = screen;
        m_nNewGridSize = wanted;
        result = static_cast<double>(wanted) / screen * current;
        break;
    }
    default: {
        const int item = w.percent->currentIndex();
        // currentIndex is -1 when nothing is selected; the check keeps the index inside
        // kGridFactors.
        if (item < 0 || item >= 8) {
            MessageBox("非法操作！", {}, MB_OK | MB_ICONSTOP);
            w.dialog.reject();
            return;
        }
        result = m_nBaseGridSize * kGridFactors[item];
        break;
    }
    }
    // The small addition makes up for rounding in the division: 2 / 49 * 49 comes out just under 2
    // and would be cut to 1. The lower bound matters for the percentages, where a base of 5 at 10%
    // gives 0.5 and so 0 before max.
    m_nGridSize = std::max(1, static_cast<int>(std::trunc(result + 1e-9)));
    w.dialog.accept();
}

void CDlgResetGridSize::OnCancel()
{
    m_pWindow->dialog.reject();
}

} // namespace ZelkorPrint
