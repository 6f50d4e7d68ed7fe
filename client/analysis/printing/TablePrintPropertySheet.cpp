#include "client/analysis/printing/TablePrintPropertySheet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/ui/MessageSink.h"
#include "table/print/TablePrintSetup.h"

namespace Quarne {

// A number field with its spin: the field's range is what OK accepts, the
// spin's range and step what its arrows reach.
struct PrintSheetField {
    QLineEdit* edit = nullptr;
    int low = 0, high = 0;
    int spinLow = 0, spinHigh = 0, step = 1;
    int original = 0;

    void Show(int value)
    {
        original = value;
        edit->setText(QString::number(value));
    }
    // The number typed, or (for a disabled field) the value it was given
    // when its text is none of its range; false after the refusal message.
    bool Take(int& value) const
    {
        int read = 0;
        if (!edit->isEnabled()) {
            bool number = false;
            read = edit->text().trimmed().toInt(&number);
            value = number && read >= low && read <= high ? read : original;
            return true;
        }
        if (!ReadTableDialogInteger(edit, low, high, read))
            return false;
        value = read;
        return true;
    }
    void Spin(int direction) const
    {
        bool number = false;
        const int now = edit->text().trimmed().toInt(&number);
        const long long next = static_cast<long long>(number ? now : spinLow) + static_cast<long long>(direction) * step;
        edit->setText(QString::number(std::clamp<long long>(next, spinLow, std::max(spinLow, spinHigh))));
    }
};

struct CTablePrintPropertySheet::Window {
    TableDialog dialog;
    QTabWidget* tabs;
    QWidget* setupPage;
    QWidget* marginPage;
    QRadioButton* types[4];
    QCheckBox* fillEmpty;
    QCheckBox* custom;
    QCheckBox* centerH;
    QCheckBox* centerV;
    PrintSheetField horiScale, vertScale, rows, cols, across, down, pages, startPage, headRows, headCols;
    PrintSheetField margins[4];
    std::vector<std::pair<PrintSheetField*, QWidget*>> fieldPages;

    explicit Window(QWidget* parent)
        : dialog(parent, "pagesetupsheet", QStringLiteral("打印页面设置"), [this] {
              if (onOk != nullptr)
                  (*onOk)();
          }),
          tabs(new QTabWidget(&dialog)), setupPage(new QWidget), marginPage(new QWidget)
    {
        setupPage->setObjectName(QStringLiteral("319"));
        marginPage->setObjectName(QStringLiteral("320"));
        tabs->addTab(setupPage, QStringLiteral("页面设置"));
        tabs->addTab(marginPage, QStringLiteral("页边界设置"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(tabs);
        layout->addLayout(NewTableDialogButtons(&dialog));
        BuildSetupPage();
        BuildMarginPage();
    }

    // A label, the field and its two arrows in a row of the grid.
    void AddField(QGridLayout* grid, int row, int column, const char* id, const QString& label, PrintSheetField& field,
                  QWidget* page)
    {
        auto* text = new QLabel(label, page);
        field.edit = NewTableDialogEdit(page, id);
        text->setBuddy(field.edit);
        auto* up = new QToolButton(page);
        up->setArrowType(Qt::UpArrow);
        up->setObjectName(QString::fromLatin1(id) + QStringLiteral(".up"));
        auto* downArrow = new QToolButton(page);
        downArrow->setArrowType(Qt::DownArrow);
        downArrow->setObjectName(QString::fromLatin1(id) + QStringLiteral(".down"));
        PrintSheetField* target = &field;
        QObject::connect(up, &QToolButton::clicked, &dialog, [target] { target->Spin(1); });
        QObject::connect(downArrow, &QToolButton::clicked, &dialog, [target] { target->Spin(-1); });
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(field.edit);
        box->addWidget(up);
        box->addWidget(downArrow);
        grid->addWidget(text, row, column);
        grid->addLayout(box, row, column + 1);
        arrows.push_back({&field, {up, downArrow}});
        fieldPages.emplace_back(&field, page);
    }

    void BuildSetupPage()
    {
        auto* grid = new QGridLayout(setupPage);
        const char* typeTexts[4] = {"手动分页", "按行列数分页", "调整到:", "按分页符分页"};
        for (int i = 0; i < 4; ++i) {
            types[i] = new QRadioButton(QString::fromUtf8(typeTexts[i]), setupPage);
            types[i]->setObjectName(QString::number(1233 + i));
            QObject::connect(types[i], &QRadioButton::clicked, &dialog, [this] { UpdateEnabling(); });
        }
        grid->addWidget(types[0], 0, 0, 1, 4);
        AddField(grid, 1, 0, "1510", QStringLiteral("横比例(%):"), horiScale, setupPage);
        AddField(grid, 1, 2, "33224", QStringLiteral("纵比例(%):"), vertScale, setupPage);
        grid->addWidget(types[1], 2, 0, 1, 4);
        AddField(grid, 3, 0, "1014", QStringLiteral("行数:"), rows, setupPage);
        AddField(grid, 3, 2, "1013", QStringLiteral("列数:"), cols, setupPage);
        fillEmpty = new QCheckBox(QStringLiteral("自动补齐空行"), setupPage);
        fillEmpty->setObjectName(QStringLiteral("33136"));
        grid->addWidget(fillEmpty, 4, 0, 1, 4);
        grid->addWidget(types[2], 5, 0, 1, 4);
        AddField(grid, 6, 0, "33229", QStringLiteral("页宽:"), across, setupPage);
        AddField(grid, 6, 2, "33201", QStringLiteral("页高:"), down, setupPage);
        grid->addWidget(types[3], 7, 0, 1, 4);
        custom = new QCheckBox(QStringLiteral("自定义页面"), setupPage);
        custom->setObjectName(QStringLiteral("1369"));
        grid->addWidget(custom, 8, 0, 1, 2);
        AddField(grid, 8, 2, "1362", QStringLiteral("页数:"), pages, setupPage);
        AddField(grid, 9, 0, "1216", QStringLiteral("起始页码为:"), startPage, setupPage);
        AddField(grid, 10, 0, "9005", QStringLiteral("顶端表头行数:"), headRows, setupPage);
        AddField(grid, 10, 2, "9007", QStringLiteral("左端表头列数:"), headCols, setupPage);
        horiScale.low = vertScale.low = 1;
        horiScale.high = vertScale.high = 400;
        horiScale.spinLow = vertScale.spinLow = 1;
        horiScale.spinHigh = vertScale.spinHigh = 400;
        rows.low = cols.low = 1;
        rows.high = cols.high = 32767;
        rows.spinLow = cols.spinLow = 1;
        across.low = down.low = 1;
        across.high = down.high = 65535;
        across.spinLow = down.spinLow = 1;
        across.spinHigh = down.spinHigh = 100;
        pages.low = pages.spinLow = 1;
        pages.high = pages.spinHigh = 100;
        startPage.low = startPage.spinLow = INT_MIN;
        startPage.high = startPage.spinHigh = INT_MAX;
        headRows.low = headCols.low = 0;
        headRows.high = headCols.high = 32767;
        headRows.spinHigh = headCols.spinHigh = 20;
        QObject::connect(custom, &QCheckBox::clicked, &dialog, [this] { OnCustomPages(); });
        QObject::connect(pages.edit, &QLineEdit::textEdited, &dialog, [this] { OnPageCountEdited(); });
    }

    void BuildMarginPage()
    {
        auto* outer = new QVBoxLayout(marginPage);
        auto* group = new QGroupBox(QStringLiteral("边界(mm)"), marginPage);
        auto* grid = new QGridLayout(group);
        const char* ids[4] = {"1217", "1218", "1219", "1220"};
        const char* texts[4] = {"左边:", "上边:", "右边:", "下边:"};
        for (int i = 0; i < 4; ++i) {
            AddField(grid, i / 2, (i % 2) * 2, ids[i], QString::fromUtf8(texts[i]), margins[i], marginPage);
            margins[i].low = margins[i].spinLow = 0;
            margins[i].high = 10000;
            margins[i].spinHigh = 300;
            margins[i].step = 5;
        }
        outer->addWidget(group);
        centerH = new QCheckBox(QStringLiteral("水平居中"), marginPage);
        centerH->setObjectName(QStringLiteral("1028"));
        centerV = new QCheckBox(QStringLiteral("垂直居中"), marginPage);
        centerV->setObjectName(QStringLiteral("1029"));
        outer->addWidget(centerH);
        outer->addWidget(centerV);
        outer->addStretch();
    }

    int Type() const
    {
        for (int i = 0; i < 4; ++i)
            if (types[i]->isChecked())
                return i;
        return 0;
    }

    void Enable(PrintSheetField& field, bool on)
    {
        field.edit->setEnabled(on);
        for (auto& [owner, buttons] : arrows)
            if (owner == &field)
                for (QWidget* button : buttons)
                    button->setEnabled(on);
    }

    void UpdateEnabling()
    {
        const int type = Type();
        const bool customOn = custom->isChecked();
        Enable(horiScale, type == 0);
        Enable(vertScale, type == 0);
        Enable(rows, type == 1);
        Enable(cols, type == 1);
        Enable(across, type == 2 && !customOn);
        Enable(down, type == 2 && !customOn);
        Enable(pages, customOn);
        types[1]->setEnabled(!customOn);
        types[3]->setEnabled(!customOn);
    }

    void OnCustomPages()
    {
        if (custom->isChecked()) {
            if (Type() != 0)
                types[2]->setChecked(true);
            down.edit->setText(pages.edit->text());
        }
        UpdateEnabling();
    }

    void OnPageCountEdited()
    {
        if (!custom->isChecked())
            return;
        // The page count is the custom one and the pages down alike.
        down.edit->setText(pages.edit->text());
    }

    // Every field's number, page by page; false (the page shown) at the
    // first refused one.
    bool TakeAll(int* values[], PrintSheetField* fields[], int count)
    {
        for (int i = 0; i < count; ++i) {
            for (const auto& [field, page] : fieldPages)
                if (field == fields[i] && field->edit->isEnabled())
                    tabs->setCurrentWidget(page);
            if (!fields[i]->Take(*values[i]))
                return false;
        }
        return true;
    }

    std::vector<std::pair<PrintSheetField*, std::vector<QWidget*>>> arrows;
    // What OK does while the sheet runs.
    std::function<void()>* onOk = nullptr;
};

CTablePrintPropertySheet::CTablePrintPropertySheet(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent))
{
}

CTablePrintPropertySheet::~CTablePrintPropertySheet() = default;

QDialog* CTablePrintPropertySheet::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CTablePrintPropertySheet::ScaleToPercent(float scale)
{
    return static_cast<int>(std::lround(static_cast<double>(scale) * 500.0));
}

float CTablePrintPropertySheet::PercentToScale(int percent)
{
    // 1 to 4 percent would be the factor 0, which no page can be laid out by.
    return percent < 5 ? 0.01f : static_cast<float>((percent / 5) * 0.01);
}

int CTablePrintPropertySheet::DoSetup(CTablePrintSetup* setup, int rows, int cols)
{
    if (setup == nullptr)
        return 0;
    Window& w = *m_pWindow;
    w.types[std::clamp(setup->PageType, 0, 3)]->setChecked(true);
    w.horiScale.Show(ScaleToPercent(setup->HoriScale));
    w.vertScale.Show(ScaleToPercent(setup->VertScale));
    w.rows.Show(setup->RowCount);
    w.cols.Show(setup->ColCount);
    w.across.Show(setup->ColWidth);
    w.down.Show(setup->RowHeight);
    w.fillEmpty->setChecked(setup->m_bFillEmptyRows);
    w.custom->setChecked(setup->m_bUserDefine);
    w.pages.Show(setup->m_nUserPageCount);
    w.startPage.Show(setup->StartPageNumber);
    w.headRows.Show(static_cast<int>(std::min<unsigned>(setup->HoriTableHead, INT_MAX)));
    w.headCols.Show(static_cast<int>(std::min<unsigned>(setup->VertTableHead, INT_MAX)));
    const int margins[4] = {setup->Left, setup->Top, setup->Right, setup->Bottom};
    for (int i = 0; i < 4; ++i)
        w.margins[i].Show(margins[i]);
    w.centerH->setChecked(setup->CenterHorizontal);
    w.centerV->setChecked(setup->CenterVertical);
    // The rows' spin reaches the setup's count when empty rows fill pages.
    w.rows.spinHigh = setup->m_bFillEmptyRows ? std::max(rows, setup->RowCount) : rows;
    w.cols.spinHigh = cols;
    w.UpdateEnabling();

    struct Taken {
        int hori, vert, rows, cols, across, down, pages, start, headRows, headCols, margins[4];
    } taken{};
    int* values[] = {&taken.hori,     &taken.vert,       &taken.rows,       &taken.cols,
                     &taken.across,   &taken.down,       &taken.pages,      &taken.start,
                     &taken.headRows, &taken.headCols,   &taken.margins[0], &taken.margins[1],
                     &taken.margins[2], &taken.margins[3]};
    PrintSheetField* fields[] = {&w.horiScale, &w.vertScale, &w.rows,       &w.cols,       &w.across,
                            &w.down,      &w.pages,     &w.startPage,  &w.headRows,   &w.headCols,
                            &w.margins[0], &w.margins[1], &w.margins[2], &w.margins[3]};
    static_assert(std::size(values) == std::size(fields));
    bool accepted = false;
    // OK takes every field or keeps the sheet open on the refused one.
    TableDialog& dialog = w.dialog;
    std::function<void()> onOk = [&] {
        if (!w.TakeAll(values, fields, static_cast<int>(std::size(fields))))
            return;
        accepted = true;
        dialog.Close(QDialog::Accepted);
    };
    w.onOk = &onOk;
    const int answer = dialog.Run();
    w.onOk = nullptr;
    if (answer != IDOK || !accepted)
        return 0;
    setup->PageType = w.Type();
    setup->HoriScale = PercentToScale(taken.hori);
    setup->VertScale = PercentToScale(taken.vert);
    setup->RowCount = taken.rows;
    setup->ColCount = taken.cols;
    setup->ColWidth = taken.across;
    setup->RowHeight = taken.down;
    setup->m_bFillEmptyRows = w.fillEmpty->isChecked();
    setup->m_bUserDefine = w.custom->isChecked();
    setup->m_nUserPageCount = taken.pages;
    setup->StartPageNumber = taken.start;
    setup->Left = taken.margins[0];
    setup->Top = taken.margins[1];
    setup->Right = taken.margins[2];
    setup->Bottom = taken.margins[3];
    setup->CenterHorizontal = w.centerH->isChecked();
    setup->CenterVertical = w.centerV->isChecked();
    setup->SetTableHead(static_cast<unsigned>(taken.headRows), static_cast<unsigned>(taken.headCols));
    setup->InvalidateBindObjectPosition();
    return 1;
}

}  // namespace Quarne
