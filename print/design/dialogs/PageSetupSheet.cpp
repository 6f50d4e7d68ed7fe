/*
 * Builds the page-setup dialog once, then for each DoSetup call fills it from the print setup,
 * runs it modally and writes the answers back. Number fields register themselves in one ordered
 * list while the pages are built. On OK the dialog's hook walks that list, checks each field and
 * collects the numbers in a vector parallel to it; a refused field stops the walk and keeps the
 * dialog open. Only after acceptance does DoSetup look the numbers up by field and store them, so
 * the setup and the table stay untouched until every field has passed.
 */
#include "print/design/dialogs/PageSetupSheet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "print/design/CardSettings.h"
#include "print/design/dialogs/SheetField.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/print/TablePrintSetup.h"

namespace ZelkorPrint {

// Members in order: the radio numbers, the number of the header rows field, the upper reach of the
// page count arrows, then whether the fill-empty-rows box and the page-border box are shown. The
// two forms show opposite boxes.
const PageSetupForm kPrintModulePageSetup{{1233, 1208, 33335, 1209}, 9009, 65535, false, true};
const PageSetupForm kClientPageSetup{{1233, 1234, 1235, 1236}, 9005, 100, true, false};

// OK asks the sheet, which may keep the dialog open on a refused field.
class PageSetupDialog : public QDialog {
public:
    explicit PageSetupDialog(QWidget* parent) : QDialog(parent) {}
    void accept() override
    {
        // Without a hook the dialog simply closes. The OK button ends up here as well, so the
        // field checks have a single place to run.
        if (!onOk || onOk())
            QDialog::accept();
    }
    std::function<bool()> onOk;
};

// The declaration order matters: dialog must be constructed before tabs, which takes it as parent.
// Arrow handlers and the order list hold addresses of the SheetField members, so a Window must
// stay where it was built; hence the deleted copies.
struct PageSetupSheet::Window {
    // Held by reference, so the form passed in must live as long as the sheet, as the two
    // namespace constants do.
    const PageSetupForm& form;
    PageSetupDialog dialog;
    QTabWidget* tabs;
    QWidget* setupPage;
    QWidget* marginPage;
    // Created without a parent and handed to the tabs only when DoSetup first gets a table. Until
    // then the Window owns it, and its destructor has to delete it.
    QWidget* cardPage;
    QRadioButton* types[4];
    QCheckBox* fillEmpty;
    QCheckBox* showBorder;
    QCheckBox* custom;
    QCheckBox* centerH;
    QCheckBox* centerV;
    QCheckBox* cards;
    SheetField horiScale, vertScale, rows, cols, across, down, headRows, headCols, pages, startPage;
    SheetField top, left, right, bottom;
    SheetField cardsAcross, cardsDown, cardGapH, cardGapV, copies;
    // Each field with the page it stands on, in the order OK reads them.
    std::vector<std::pair<SheetField*, QWidget*>> order;
    // Set at the start of each Build function and recorded by Field(). It differs from the page
    // argument of Field(), which is the direct parent widget and may be a group box inside the
    // tab.
    QWidget* building = nullptr;  // the tab page being built

    Window(QWidget* parent, const PageSetupForm& pageForm)
        : form(pageForm), dialog(parent), tabs(new QTabWidget(&dialog)), setupPage(new QWidget), marginPage(new QWidget),
          cardPage(new QWidget)
    {
        dialog.setObjectName(QStringLiteral("pagesetupsheet"));
        dialog.setWindowTitle(QStringLiteral("打印页面设置"));
        tabs->setObjectName(QStringLiteral("tabs"));
        setupPage->setObjectName(QStringLiteral("319"));
        marginPage->setObjectName(QStringLiteral("320"));
        cardPage->setObjectName(QStringLiteral("321"));
        tabs->addTab(setupPage, QStringLiteral("页面设置"));
        tabs->addTab(marginPage, QStringLiteral("页边界设置"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(tabs);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        cancel->setObjectName(QStringLiteral("2"));
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { dialog.accept(); });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        BuildSetupPage();
        BuildMarginPage();
        BuildCardPage();
    }
    ~Window()
    {
        // A sheet without a table never gave the card page to the tabs.
        if (tabs->indexOf(cardPage) < 0)
            delete cardPage;
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // low and high bound what OK accepts, spinLow and spinHigh what the arrows reach; the two may
    // differ. A spinId of 0 makes a field without arrows. The call order fixes the order in which
    // OK checks the fields.
    void Field(SheetField& field, QGridLayout* grid, int row, int column, const char* label, int id, int spinId,
               QWidget* page, int low, int high, int spinLow, int spinHigh)
    {
        field.Create(grid, row, column, QString::fromUtf8(label), id, spinId, page);
        field.low = low;
        field.high = high;
        field.spinLow = spinLow;
        field.spinHigh = spinHigh;
        order.emplace_back(&field, building);
    }

    void BuildSetupPage()
    {
        building = setupPage;
        auto* outer = new QVBoxLayout(setupPage);
        auto* group = new QGroupBox(QStringLiteral("分页方式"), setupPage);
        auto* grid = new QGridLayout(group);
        const char* typeTexts[4] = {"手动分页", "按行列数分页", "调整到:", "按分页符分页"};
        for (int i = 0; i < 4; ++i) {
            // Radio buttons with the same parent exclude each other by default, so sharing this
            // group box is what keeps one paging mode selected at a time.
            types[i] = new QRadioButton(QString::fromUtf8(typeTexts[i]), group);
            types[i]->setObjectName(QString::number(form.typeIds[i]));
            QObject::connect(types[i], &QRadioButton::clicked, &dialog, [this] { UpdateEnabling(); });
        }
        grid->addWidget(types[0], 0, 0, 1, 4);
        Field(horiScale, grid, 1, 0, "横比例(%):", 1510, 1509, group, 1, 400, 1, 400);
        Field(vertScale, grid, 1, 2, "纵比例(%):", 33224, 33370, group, 1, 400, 1, 400);
        grid->addWidget(types[1], 2, 0, 1, 4);
        // The arrow limit of 1 for rows and columns is only a start value; DoSetup replaces it
        // with the size of the table at hand.
        Field(rows, grid, 3, 0, "行数:", 1014, 1031, group, 1, 32767, 1, 1);
        Field(cols, grid, 3, 2, "列数:", 1013, 106, group, 1, 32767, 1, 1);
        grid->addWidget(types[2], 4, 0, 1, 4);
        // OK accepts up to 65535 in both forms, while the arrows stop at the form's limit: with
        // the client form 100 is the last step, but 250 can still be typed.
        Field(across, grid, 5, 0, "页宽:", 33229, 1234, group, 1, 65535, 1, form.pagesSpinHigh);
        Field(down, grid, 5, 2, "页高:", 33201, 33362, group, 1, 65535, 1, form.pagesSpinHigh);
        grid->addWidget(types[3], 6, 0, 1, 4);
        outer->addWidget(group);

        auto* heads = new QGridLayout;
        Field(headRows, heads, 0, 0, "顶端表头行数:", form.headRowsId, 107, setupPage, 0, 32767, 0, 20);
        Field(headCols, heads, 0, 2, "左端表头列数:", 9007, 9008, setupPage, 0, 32767, 0, 20);
        // The whole int range is accepted, negative start pages included, and there are no arrows.
        Field(startPage, heads, 1, 0, "起始页码为:", 1216, 0, setupPage, INT_MIN, INT_MAX, INT_MIN, INT_MAX);
        outer->addLayout(heads);

        auto* customGroup = new QGroupBox(QStringLiteral("自定义页面"), setupPage);
        auto* customGrid = new QGridLayout(customGroup);
        custom = new QCheckBox(QStringLiteral("自定义页面"), customGroup);
        custom->setObjectName(QStringLiteral("1369"));
        customGrid->addWidget(custom, 0, 0, 1, 2);
        Field(pages, customGrid, 0, 2, "页数:", 1362, 1364, customGroup, 1, 100, 1, 100);
        outer->addWidget(customGroup);

        fillEmpty = new QCheckBox(QStringLiteral("自动补齐空行"), setupPage);
        fillEmpty->setObjectName(QStringLiteral("33136"));
        fillEmpty->setVisible(form.fillEmptyShown);
        showBorder = new QCheckBox(QStringLiteral("显示页边界线"), setupPage);
        showBorder->setObjectName(QStringLiteral("33137"));
        showBorder->setVisible(form.pageBorderShown);
        outer->addWidget(fillEmpty);
        outer->addWidget(showBorder);
        outer->addStretch();
        QObject::connect(custom, &QCheckBox::clicked, &dialog, [this] { OnCustomPages(); });
        // textEdited is emitted for typing but not for setText, so DoSetup can fill the field
        // without running the handler.
        QObject::connect(pages.edit, &QLineEdit::textEdited, &dialog, [this](const QString& text) {
            OnPageCountEdited(text);
        });
    }

    void BuildMarginPage()
    {
        building = marginPage;
        auto* outer = new QVBoxLayout(marginPage);
        auto* centring = new QGroupBox(QStringLiteral("居中方式"), marginPage);
        auto* centringBox = new QHBoxLayout(centring);
        centerH = new QCheckBox(QStringLiteral("水平居中"), centring);
        centerH->setObjectName(QStringLiteral("1028"));
        centerV = new QCheckBox(QStringLiteral("垂直居中"), centring);
        centerV->setObjectName(QStringLiteral("1029"));
        centringBox->addWidget(centerH);
        centringBox->addWidget(centerV);
        auto* group = new QGroupBox(QStringLiteral("边界(mm)"), marginPage);
        auto* grid = new QGridLayout(group);
        Field(top, grid, 0, 0, "上边:", 1218, 1034, group, 0, 10000, 0, 300);
        Field(left, grid, 1, 0, "左边:", 1217, 1033, group, 0, 10000, 0, 300);
        Field(right, grid, 1, 2, "右边:", 1219, 1035, group, 0, 10000, 0, 300);
        Field(bottom, grid, 2, 0, "下边:", 1220, 1036, group, 0, 10000, 0, 300);
        // One click on an arrow moves a margin by 5 mm; the other fields keep the default step of
        // 1.
        for (SheetField* margin : {&top, &left, &right, &bottom})
            margin->step = 5;
        outer->addWidget(centring);
        outer->addWidget(group);
        outer->addStretch();
    }

    void BuildCardPage()
    {
        building = cardPage;
        auto* grid = new QGridLayout(cardPage);
        cards = new QCheckBox(QStringLiteral("激活卡片式打印"), cardPage);
        cards->setObjectName(QStringLiteral("9000"));
        grid->addWidget(cards, 0, 0, 1, 3);
        using Bounds = CardSettings::Bounds;
        // The same bounds serve for OK and for the arrow range, and the spin number 0 leaves these
        // fields without arrows.
        const auto cardField = [&](SheetField& field, int row, const char* label, int id, Bounds bounds) {
            Field(field, grid, row, 0, label, id, 0, cardPage, bounds.low, bounds.high, bounds.low, bounds.high);
        };
        cardField(cardsAcross, 1, "横向数目", 9001, CardSettings::kCards);
        cardField(cardsDown, 2, "纵向数目", 9002, CardSettings::kCards);
        cardField(cardGapH, 3, "横向间距", 9003, CardSettings::kGap);
        grid->addWidget(new QLabel(QStringLiteral("毫米"), cardPage), 3, 2);
        cardField(cardGapV, 4, "纵向间距", 9004, CardSettings::kGap);
        grid->addWidget(new QLabel(QStringLiteral("毫米"), cardPage), 4, 2);
        cardField(copies, 5, "打印联数", 9006, CardSettings::kCopies);
        grid->setRowStretch(6, 1);
    }

    // The index of the checked radio is the paging mode stored in PageType; 0 also stands in when
    // none is checked.
    int Type() const
    {
        for (int i = 0; i < 4; ++i)
            if (types[i]->isChecked())
                return i;
        return 0;
    }

    // Derives the enabled state of the mode-dependent fields from the radios and the custom box.
    // It has to be called after those are changed in code, because setChecked does not emit
    // clicked. Disabling a field also loosens its check on OK, since Take never refuses a disabled
    // field.
    void UpdateEnabling()
    {
        const int type = Type();
        const bool customOn = custom->isChecked();
        horiScale.Enable(type == 0);
        vertScale.Enable(type == 0);
        rows.Enable(type == 1);
        cols.Enable(type == 1);
        across.Enable(type == 2 && !customOn);
        down.Enable(type == 2 && !customOn);
        pages.Enable(customOn);
        types[1]->setEnabled(!customOn);
        types[3]->setEnabled(!customOn);
    }

    // The custom pages decide the pages down, paged across and down.
    void OnCustomPages()
    {
        if (custom->isChecked()) {
            // Modes 1 and 3 are not available with custom pages, so they give way to mode 2; mode
            // 0 with its scales may stay.
            if (Type() != 0)
                types[2]->setChecked(true);
            // The down field is disabled while custom pages are on, but OK still reads its text,
            // so the count copied here is what reaches RowHeight.
            down.edit->setText(pages.edit->text());
        }
        UpdateEnabling();
    }

    void OnPageCountEdited(const QString& text)
    {
        if (!custom->isChecked())
            return;
        bool number = false;
        const int typed = text.trimmed().toInt(&number);
        // Moves the fallback that Take uses once the field is disabled. Type 7, empty the field
        // and untick the custom box: the text is no number, and the count read on OK is 7.
        if (number && typed > 1)
            pages.original = typed;
        down.edit->setText(text);
    }

    // Every field in order, the refused one's page shown.
    bool TakeAll(std::vector<int>& values)
    {
        // Starts afresh on every press of OK, so numbers from a refused attempt do not linger.
        // Entry i belongs to order[i], and a skipped field keeps 0.
        values.assign(order.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i) {
            auto [field, page] = order[i];
            if (tabs->indexOf(page) < 0)
                continue;  // the card page of a sheet without a table
            // The page is brought up before the check because the message and the focus belong to
            // a visible field. Disabled fields are never refused, so they need no page switch.
            if (field->edit->isEnabled())
                tabs->setCurrentWidget(page);
            if (!field->Take(values[i]))
                return false;
        }
        return true;
    }

    // Finds the number by the field's address, so the argument must be one of this Window's own
    // members, not a copy. An unregistered field yields 0.
    int Value(const std::vector<int>& values, const SheetField& field) const
    {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].first == &field)
                return values[i];
        return 0;
    }
};

PageSetupSheet::PageSetupSheet(QWidget* parent, const PageSetupForm& form)
    : m_pWindow(std::make_unique<Window>(parent, form))
{
}

PageSetupSheet::~PageSetupSheet() = default;

QDialog* PageSetupSheet::GetDialog() const
{
    return &m_pWindow->dialog;
}

int PageSetupSheet::ScaleToPercent(float scale)
{
    const double shown = std::round(static_cast<double>(scale) * 500.0);
    // Clamped while still a double, because converting a double beyond the int range is undefined.
    return static_cast<int>(std::clamp(shown, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

float PageSetupSheet::PercentToScale(int percent)
{
    // 1 to 4 percent would be the factor 0, by which no page can be laid out.
    return percent < 5 ? 0.01f : static_cast<float>((percent / 5) * 0.01);
}

int PageSetupSheet::DoSetup(CTablePrintSetup* setup, int rows, int cols, CTable* table)
{
    if (!setup)
        return 0;
    Window& w = *m_pWindow;
    // The sheet can be used for several calls, so the tab is added only if it is not there yet.
    // From then on the tabs own the page.
    if (table && w.tabs->indexOf(w.cardPage) < 0)
        w.tabs->addTab(w.cardPage, QStringLiteral("卡片设置"));
    // A stored mode outside 0 to 3 would index past the radios; -1 selects mode 0 and 7 selects
    // mode 3.
    w.types[std::clamp(setup->PageType, 0, 3)]->setChecked(true);
    // A print setup never paged by rows and columns holds 0 for both, which
    // the fields refuse: they show the whole table (its rows and columns,
    // the spins' upper bounds), so that choosing "按行列数分页" and the rows
    // of a page is enough.
    w.cols.Show(setup->ColCount > 0 ? setup->ColCount : std::max(cols, 1));
    w.rows.Show(setup->RowCount > 0 ? setup->RowCount : std::max(rows, 1));
    w.fillEmpty->setChecked(setup->m_bFillEmptyRows);
    w.across.Show(setup->ColWidth);
    w.down.Show(setup->RowHeight);
    w.pages.Show(setup->m_nUserPageCount);
    w.custom->setChecked(setup->m_bUserDefine);
    // The arrows normally stop at the table's row count. With empty rows filled up a page may hold
    // more rows than the table: for 30 rows and a stored RowCount of 50 they reach 50, without
    // filling only 30.
    w.rows.spinHigh = setup->m_bFillEmptyRows && setup->RowCount > rows ? setup->RowCount : std::max(rows, 1);
    w.cols.spinHigh = std::max(cols, 1);
    w.horiScale.Show(ScaleToPercent(setup->HoriScale));
    w.vertScale.Show(ScaleToPercent(setup->VertScale));
    // The header counts are unsigned, and limiting them to INT_MAX keeps a huge one from turning
    // negative in the int field.
    w.headRows.Show(static_cast<int>(std::min<unsigned>(setup->HoriTableHead, INT_MAX)));
    w.headCols.Show(static_cast<int>(std::min<unsigned>(setup->VertTableHead, INT_MAX)));
    w.startPage.Show(setup->StartPageNumber);
    w.left.Show(setup->Left);
    w.right.Show(setup->Right);
    w.top.Show(setup->Top);
    w.bottom.Show(setup->Bottom);
    w.centerH->setChecked(setup->CenterHorizontal);
    w.centerV->setChecked(setup->CenterVertical);
    if (table) {
        const CardSettings card = CardSettings::Read(*table->GetProperties());
        w.cards->setChecked(card.enabled);
        w.cardsAcross.Show(card.across);
        w.cardGapH.Show(card.gapAcross);
        w.cardGapV.Show(card.gapDown);
        w.cardsDown.Show(card.down);
        w.copies.Show(card.copies);
    }
    w.UpdateEnabling();
    // A stored mode 1 or 3 together with custom pages is moved to mode 2 here, and the down field
    // takes over the page count before the dialog appears.
    if (w.custom->isChecked())
        w.OnCustomPages();

    std::vector<int> values;
    // The hook refers to the local vector, so it is cleared as soon as exec returns; the dialog
    // outlives this call.
    w.dialog.onOk = [&w, &values] { return w.TakeAll(values); };
    const int answer = w.dialog.exec();
    w.dialog.onOk = nullptr;
    // Accepted is reached only after TakeAll returned true, so from here on the vector holds a
    // checked number for each field on a shown tab.
    if (answer != QDialog::Accepted)
        return 0;

    const auto value = [&](const SheetField& field) { return w.Value(values, field); };
    setup->m_nUserPageCount = value(w.pages);
    // With custom pages on this is 0 or 2, since the other two radios are disabled then.
    setup->PageType = w.Type();
    setup->m_bUserDefine = w.custom->isChecked();
    setup->m_bFillEmptyRows = w.fillEmpty->isChecked();
    setup->ColCount = value(w.cols);
    setup->RowCount = value(w.rows);
    setup->ColWidth = value(w.across);
    setup->RowHeight = value(w.down);
    setup->HoriScale = PercentToScale(value(w.horiScale));
    setup->VertScale = PercentToScale(value(w.vertScale));
    setup->StartPageNumber = value(w.startPage);
    setup->SetTableHead(static_cast<unsigned>(value(w.headRows)), static_cast<unsigned>(value(w.headCols)));
    setup->Left = value(w.left);
    setup->Right = value(w.right);
    setup->Top = value(w.top);
    setup->Bottom = value(w.bottom);
    setup->CenterHorizontal = w.centerH->isChecked();
    setup->CenterVertical = w.centerV->isChecked();
    setup->InvalidateBindObjectPosition();
    if (table) {
        // The card keys are written into a copy of the table's current properties, so the other
        // properties go back unchanged with them.
        Properties properties(*table->GetProperties());
        CardSettings card;
        card.enabled = w.cards->isChecked();
        card.across = value(w.cardsAcross);
        card.gapAcross = value(w.cardGapH);
        card.gapDown = value(w.cardGapV);
        card.down = value(w.cardsDown);
        card.copies = value(w.copies);
        card.Write(properties);
        table->SetProperties(properties);
        table->SetTableDataModified(true);
    }
    return 1;
}

}  // namespace ZelkorPrint
