/*
 * Runs the chart dialog: it builds the window and its four pages, collects their settings and has
 * the table chart builder render them. Control changes reach MakeChart through the pages'
 * notification, while showing, resizing and folding go through ScheduleChart; both end in
 * PrepareChart, which copies all settings into the builder. The flag m_bChangingKind holds back
 * renderings while the pages adapt to a new kind. The table and the selection bounds have to be
 * set before the dialog is shown.
 */
#include "charts/dialog/MakeChartDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cctype>

#include "charts/dialog/ChartIcons.h"
#include "charts/dialog/DialogUnits.h"
#include "charts/dialog/DlgAxisProp.h"
#include "charts/dialog/DlgBaseProp.h"
#include "charts/dialog/DlgDataStyleProp.h"
#include "charts/dialog/DlgTitleProp.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

namespace ZelkorChart {

namespace {

// The chart-type list: text, image of bitmap 7008, the English kind name.
struct ChartKindEntry {
    const char* text;
    int image;
    const char* name;
};
// The position here is the index in the type list, while image selects the picture. The name is
// lower-cased to become the kind the pages compare with.
const ChartKindEntry kChartKinds[] = {
    {"柱图", 1, "Bar"},    {"饼图", 0, "Pie"},    {"离散图", 2, "Scatter"}, {"线图", 3, "Line"},
    {"面积图", 4, "Area"}, {"气泡图", 5, "Bubble"}, {"雷达图", 6, "Radia"}, {"趋势图", 7, "Trend"},
};

// Pairs of description and pattern separated by '|', closed by a double bar.
const char kChartFileFilter[] = "bitmap 文件 (*.bmp)|*.bmp|png 文件 (*.png)|*.png|jpg 文件 (*.jpg)|*.jpg||";

void ChartDlgMoveBy(QWidget* w, int dx, int dy) { w->move(w->x() + dx, w->y() + dy); }

}  // namespace

// The dialog window: its resizes and first showing go to the owner.
class ChartDlgWindow : public QDialog {
public:
    ChartDlgWindow(QWidget* parent, CMakeChartDlg* owner) : QDialog(parent), m_owner(owner) {}

protected:
    // The base class handles the event first; the owner then lays out the controls for the new
    // size.
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        m_owner->OnSize();
    }
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        m_owner->OnShow();
    }

private:
    CMakeChartDlg* m_owner;
};

// The other widgets are children of dialog, so deleting it deletes them as well. The numbers are
// the object names they are given.
struct CMakeChartDlg::Window {
    ChartDlgWindow* dialog = nullptr;
    QLabel* typeLabel = nullptr;      // 7048
    QComboBox* typeList = nullptr;    // 7052
    QTabWidget* tabs = nullptr;       // 7010
    QLabel* picture = nullptr;        // 7030
    QWidget* chartArea = nullptr;     // 7031, hidden
    QFrame* line = nullptr;           // 7046
    QPushButton* fold = nullptr;      // 7047
    QPushButton* copy = nullptr;      // 7049
    QPushButton* save = nullptr;      // 7029
    QPushButton* close = nullptr;     // 1
};

CMakeChartDlg::CMakeChartDlg(QWidget* parent)
    : m_pParent(parent),
      m_pBase(std::make_unique<CDlgBaseProp>()),
      m_pTitle(std::make_unique<CDlgTitleProp>()),
      m_pAxis(std::make_unique<CDlgAxisProp>()),
      m_pDataStyle(std::make_unique<CDlgDataStyleProp>())
{
}

CMakeChartDlg::~CMakeChartDlg()
{
    // The pages are members and are destroyed after this body, so the handlers that capture them
    // outlive no page object.
    if (m_pWindow)
        delete m_pWindow->dialog;
}

QDialog* CMakeChartDlg::GetWindow() const { return m_pWindow ? m_pWindow->dialog : nullptr; }

// Builds the window on the first call only; later calls return the same one with its settings.
QDialog* CMakeChartDlg::Create()
{
    if (!m_pWindow)
        OnInitDialog();
    return m_pWindow->dialog;
}

int CMakeChartDlg::DoModal()
{
    // The close button accepts the dialog and gives IDOK; Escape or the title bar's close gives
    // IDCANCEL.
    return Create()->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMakeChartDlg::OnInitDialog()
{
    m_pWindow = std::make_unique<Window>();
    Window& w = *m_pWindow;
    w.dialog = new ChartDlgWindow(m_pParent, this);
    QDialog& d = *w.dialog;
    d.setObjectName(QStringLiteral("7000"));
    d.setWindowTitle(QStringLiteral("图表"));
    d.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    d.setWindowIcon(ChartDialogIcon());
    // Comes before DialogUnits and before the children are made: the units are measured from this
    // font, and the children inherit it.
    SetChartDialogFont(&d);
    const DialogUnits du(&d);

    w.typeLabel = new QLabel(QStringLiteral("图表类型："), &d);
    du.Place(w.typeLabel, "7048", 3, 10, 44, 10);
    w.typeList = new QComboBox(&d);
    du.Place(w.typeList, "7052", 47, 5, 99, 14);
    w.tabs = new QTabWidget(&d);
    du.Place(w.tabs, "7010", 3, 25, 143, 174);
    w.picture = new QLabel(&d);
    du.Place(w.picture, "7030", 152, 5, 16, 15);
    w.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    w.chartArea = new QWidget(&d);
    du.Place(w.chartArea, "7031", 152, 5, 265, 192);
    // The hidden chartArea below serves only as a rectangle: it marks where the chart goes,
    // whatever size the picture label currently has.
    w.chartArea->hide();
    w.line = new QFrame(&d);
    w.line->setFrameShape(QFrame::HLine);
    w.line->setFrameShadow(QFrame::Sunken);
    du.Place(w.line, "7046", 3, 205, 414, 1);
    w.fold = new QPushButton(QStringLiteral("<"), &d);
    du.Place(w.fold, "7047", 110, 212, 37, 14);
    w.copy = new QPushButton(QStringLiteral("复制到剪贴板"), &d);
    du.Place(w.copy, "7049", 231, 212, 56, 14);
    w.save = new QPushButton(QStringLiteral("保存到文件"), &d);
    du.Place(w.save, "7029", 299, 212, 56, 14);
    w.close = new QPushButton(QStringLiteral("关闭"), &d);
    du.Place(w.close, "1", 367, 212, 50, 14);
    w.close->setDefault(true);
    d.resize(du.X(423), du.Y(231));
    // Without this a focused push button would become the default one, and Enter would press it
    // instead of the close button.
    w.fold->setAutoDefault(false);
    w.copy->setAutoDefault(false);
    w.save->setAutoDefault(false);

    // The pages, each told to notify this dialog.
    w.tabs->addTab(m_pBase->Create(w.tabs), QStringLiteral("基本属性"));
    w.tabs->addTab(m_pTitle->Create(w.tabs), QStringLiteral("标题"));
    w.tabs->addTab(m_pAxis->Create(w.tabs), QStringLiteral("坐标轴"));
    w.tabs->addTab(m_pDataStyle->Create(w.tabs), QStringLiteral("数据显示"));
    for (CChartPropPage* page : std::initializer_list<CChartPropPage*>{m_pBase.get(), m_pTitle.get(), m_pAxis.get(),
                                                                       m_pDataStyle.get()})
        page->SetNotify([this] { MakeChart(); });
    // The starting size from which OnSize measures its first difference; the layout above belongs
    // to exactly this size.
    m_nClientWidth = d.width();
    m_nClientHeight = d.height();

    w.typeList->setIconSize(QSize(16, 16));
    for (const ChartKindEntry& kind : kChartKinds)
        w.typeList->addItem(ChartTypeIcon(kind.image), QString::fromUtf8(kind.text));
    w.typeList->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not emit activated. It sets the kind to "bar"
    // and adapts the pages; nothing is rendered yet, as the window is still hidden.
    OnCbnSelchangeComboboxex1();
    UpdateAllTabs();

    QObject::connect(w.typeList, &QComboBox::activated, &d, [this] { OnCbnSelchangeComboboxex1(); });
    QObject::connect(w.save, &QPushButton::clicked, &d, [this] { OnBnClickedButtonSave(); });
    QObject::connect(w.copy, &QPushButton::clicked, &d, [this] { OnBnClickedButtonCopyclipboard(); });
    QObject::connect(w.fold, &QPushButton::clicked, &d, [this] { OnBnClickedButtonLeftalign(); });
    QObject::connect(w.close, &QPushButton::clicked, &d, &QDialog::accept);
}

void CMakeChartDlg::OnCbnSelchangeComboboxex1()
{
    const int entry = m_pWindow->typeList->currentIndex();
    // Covers the -1 of an empty choice as well.
    if (entry < 0 || entry >= static_cast<int>(std::size(kChartKinds)))
        return;
    std::string kind = kChartKinds[entry].name;
    // The unsigned char parameter keeps std::tolower within its defined range.
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    m_strChartType = kind;
    // One rendering for the change, not one per page.
    m_bChangingKind = true;
    UpdateAllTabs();
    m_bChangingKind = false;
    // While the window is hidden the rendering is left to OnShow.
    if (m_pTable && m_pWindow->dialog->isVisible())
        PrepareChart(0);
}

void CMakeChartDlg::UpdateAllTabs()
{
    // The old value is put back at the end rather than false, so a caller that has already set the
    // flag keeps it set.
    const bool changing = m_bChangingKind;
    m_bChangingKind = true;
    m_pBase->SetChartType(m_strChartType);
    m_pTitle->SetChartType(m_strChartType);
    m_pAxis->SetChartType(m_strChartType);
    m_pDataStyle->SetChartType(m_strChartType);
    m_bChangingKind = changing;
}

// The target of the pages' notifications. It renders at once and ignores calls during a change of
// kind, without a table, or while the window is hidden.
int CMakeChartDlg::MakeChart()
{
    if (m_pTable && !m_bChangingKind && m_pWindow && m_pWindow->dialog->isVisible())
        PrepareChart(0);
    return 0;
}

// Defers the rendering until control is back in the event loop and merges requests: ten resize
// events handled before the timer fires lead to one chart.
void CMakeChartDlg::ScheduleChart()
{
    if (m_bChartPending || !m_pWindow)
        return;
    m_bChartPending = true;
    // The dialog is the context object, so a pending call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, m_pWindow->dialog, [this] {
        // Cleared before rendering, so a request that arrives meanwhile schedules another one.
        m_bChartPending = false;
        if (!m_strChartType.empty() && m_pTable)
            PrepareChart(0);
    });
}

void CMakeChartDlg::OnShow() { ScheduleChart(); }

// Mode 0 draws into the window, 1 writes a file and 2 fills the clipboard. All three use the same
// settings and the same area, so saved and copied charts are made for the size on screen.
void CMakeChartDlg::PrepareChart(int mode)
{
    if (!m_pWindow)
        return;
    const QRect area = m_pWindow->chartArea->geometry();
    TableChartBuilder& b = m_builder;
    b.m_strChartType = m_strChartType;
    b.m_b3D = m_pBase->m_b3D;
    b.m_bShowLegend = m_pBase->m_bShowLegend;
    b.m_bXGrid = m_pBase->m_bXGrid;
    b.m_bYGrid = m_pBase->m_bYGrid;
    b.m_nSubStyle = m_pBase->m_nSubStyle;
    // "行" means one data set per selected column, hence the column flag for the row choice.
    b.m_bSeriesInCol = m_pBase->m_strSeries == "行";
    b.m_strTitle = m_pTitle->m_strTitle;
    b.m_strXTitle = m_pTitle->m_strXTitle;
    b.m_strYTitle = m_pTitle->m_strYTitle;
    b.m_bSwapXY = m_pAxis->m_bSwapXY;
    b.m_bXAxisOnTop = m_pAxis->m_bXAxisOnTop;
    b.m_bYAxisOnRight = m_pAxis->m_bYAxisOnRight;
    b.m_nXAxisWidth = m_pAxis->m_nXAxisWidth;
    b.m_nYAxisWidth = m_pAxis->m_nYAxisWidth;
    b.m_strDataLabelFormat = m_pDataStyle->m_strFormat;
    b.m_bJoinLine = m_pDataStyle->m_bJoinLine;
    b.m_pTable = m_pTable;
    b.m_nFirstCol = m_nFirstCol;
    b.m_nFirstRow = m_nFirstRow;
    b.m_nLastCol = m_nLastCol;
    b.m_nLastRow = m_nLastRow;
    // Right and bottom are computed because QRect::right() is one less than left plus width: left
    // 10 and width 100 give 110 here, not 109.
    const int left = area.left(), top = area.top(), right = left + area.width(), bottom = top + area.height();
    if (mode == 0) {
        std::unique_ptr<QImage> image = b.RenderBitmap(left, top, right, bottom, nullptr);
        QLabel* picture = m_pWindow->picture;
        if (image) {
            picture->setPixmap(QPixmap::fromImage(*image));
            picture->setGeometry(area.left(), area.top(), image->width(), image->height());
        } else {
            // No image came back, so the previous chart is removed rather than left standing for
            // the new settings.
            picture->clear();
        }
    } else if (mode == 1) {
        FileDialogRequest request;
        request.open = false;
        request.defaultExt = "bmp";
        request.filter = kChartFileFilter;
        std::string path;
        // A cancelled file dialog stops the condition before RenderFile, so the message appears
        // only when writing fails.
        if (GetFileName(request, path) && !b.RenderFile(left, top, right, bottom, path))
            MessageBox("保存文件" + path + "失败!", {}, MB_OK | MB_ICONERROR);
    } else if (mode == 2) {
        b.RenderClipboard(left, top, right, bottom);
    }
}

void CMakeChartDlg::OnBnClickedButtonSave()
{
    if (m_pTable)
        PrepareChart(1);
}

void CMakeChartDlg::OnBnClickedButtonCopyclipboard()
{
    if (m_pTable)
        PrepareChart(2);
}

// Toggles between the normal layout and one where the chart also covers the tabs. The button's
// text is the state: "<" means not yet folded.
void CMakeChartDlg::OnBnClickedButtonLeftalign()
{
    Window& w = *m_pWindow;
    const QRect area = w.chartArea->geometry();
    const QRect picture = w.picture->geometry();
    if (w.fold->text() == QStringLiteral("<")) {
        // The distance from the tabs' left edge to the chart's. With 1.75 pixels per unit that is
        // 266 - 5 = 261; it is kept so that unfolding shifts by the same amount.
        m_nFoldWidth = area.left() - w.tabs->geometry().left();
        // Only the left edge moves, so the area grows to the left and its right edge stays where
        // it is.
        w.chartArea->setGeometry(area.adjusted(-m_nFoldWidth, 0, 0, 0));
        w.picture->setGeometry(picture.adjusted(-m_nFoldWidth, 0, 0, 0));
        w.fold->setText(QStringLiteral(">"));
        w.typeLabel->hide();
        w.typeList->hide();
    } else {
        w.chartArea->setGeometry(area.adjusted(m_nFoldWidth, 0, 0, 0));
        w.picture->setGeometry(picture.adjusted(m_nFoldWidth, 0, 0, 0));
        w.fold->setText(QStringLiteral("<"));
        w.typeLabel->show();
        w.typeList->show();
    }
    // The tabs are not hidden when folded; the picture has to lie above them to cover them.
    w.picture->raise();
    ScheduleChart();
}

// Applies the change since the last call to the controls. Widening by 60 moves the three
// right-hand buttons by 60 and widens the chart area and the line by 60.
void CMakeChartDlg::OnSize()
{
    // A resize event may come before the window structure exists, and then there is nothing to lay
    // out.
    if (!m_pWindow)
        return;
    Window& w = *m_pWindow;
    const int dx = w.dialog->width() - m_nClientWidth;
    const int dy = w.dialog->height() - m_nClientHeight;
    // A resize event with the size already laid out, as on first showing, needs no work.
    if (dx == 0 && dy == 0)
        return;
    for (QWidget* button : {static_cast<QWidget*>(w.close), static_cast<QWidget*>(w.copy),
                            static_cast<QWidget*>(w.save)})
        ChartDlgMoveBy(button, dx, dy);
    w.chartArea->resize(w.chartArea->width() + dx, w.chartArea->height() + dy);
    // The tabs grow in height only and the fold button moves down only, so the left column keeps
    // its width.
    w.tabs->resize(w.tabs->width(), w.tabs->height() + dy);
    w.line->setGeometry(w.line->x(), w.line->y() + dy, w.line->width() + dx, w.line->height());
    ChartDlgMoveBy(w.fold, 0, dy);
    // The new size becomes the base of the next difference; without this the same change would be
    // added again.
    m_nClientWidth = w.dialog->width();
    m_nClientHeight = w.dialog->height();
    ScheduleChart();
}

}  // namespace ZelkorChart
