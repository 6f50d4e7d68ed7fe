// The print window: (a) repainting a card page ("设备卡片", 500 draw objects)
// in the layout designer CMyPreviewView, against CTablePrinter::PrintPage of
// the same page on a CImageDC of the page's size at the same resolution in
// a bare loop (target: at most 1.3); (b) reading a book of 50 tables with 20
// barcodes each through SAXRegisterZelkorBookEx, against the same bytes
// through the table library's register, which passes the barcodes by
// (target: at most 1.2). Each round times both, alternating which goes
// first; the median ratio of process CPU time with its spread is printed.
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "bench/BenchStats.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/PrintInfo.h"
#include "platform/gdi/PrintMapping.h"
#include "print/PrintBookXml.h"
#include "print/PrintTable.h"
#include "print/TableView.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/view/MyPreviewView.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXZelkorBook.h"

namespace {

// Nine rounds give nine ratios for the median. Each side repaints 9 × 20 = 180 times and reads the
// book 9 × 5 = 45 times within the timing.
constexpr const char* kProgram = "printwindow_bench";
constexpr int kRounds = 9;
constexpr int kRepaints = 20;
constexpr int kReads = 5;

// A card as the asset line lays it out: captions and values in two column
// pairs, with 500 objects on its page.
std::unique_ptr<CTable> CardWithObjects()
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "t1", "设备卡片");
    table->OnNewTable(12, 4, 0, 0);
    const char* captions[] = {"设备编号", "设备名称", "规格型号", "使用单位", "存放地点", "原值"};
    // The six captions repeat over the twelve rows, and the right-hand pair is shifted by three:
    // row 4 shows caption 4 on the left and caption (4 + 3) % 6 = 1 on the right.
    for (int row = 0; row < 12; ++row) {
        table->SetCellValue(row, 0, captions[row % 6]);
        table->SetCellValue(row, 1, ("SB" + std::to_string(1000 + row)).c_str());
        table->SetCellValue(row, 2, captions[(row + 3) % 6]);
        table->SetCellValue(row, 3, "台式计算机");
    }
    for (int col = 0; col < 4; ++col)
        table->SetColWidth(col, 600);
    table->CreateRefTable();
    CTablePrintSetup& setup = *table->GetPrintSetup();
    setup.Left = setup.Top = setup.Right = setup.Bottom = 10;
    LogFont font;
    font.lfFaceName = "宋体";
    font.lfHeight = 9;
    // Each step adds a rectangle and a text, so 250 steps make the 500 objects, in ten rows of 25.
    // For i = 30, x is 200 + 5 × 100 = 700 and y is 1800 + 1 × 200 = 2000, with the text at (700,
    // 2160), just below its rectangle.
    for (int i = 0; i < 250; ++i) {
        const int x = 200 + (i % 25) * 100, y = 1800 + (i / 25) * 200;
        setup.Add(new CDrawRect(CRect(x, y, x + 80, y + 150), CDrawRect::rectangle));
        setup.Add(new CDrawText(CPoint(x, y + 160), "第" + std::to_string(i) + "项", font));
    }
    return table;
}

// Counts the pixels darker than mid-grey within the area. The area is clamped to the image, so one
// lying partly outside reads no pixel beyond the edge and one wholly outside gives 0. QRect's
// bottom and right are the last pixels inside it, hence the <= in both loops.
int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

void RepaintPage()
{
    // Declared before the view and the preview, which both get a plain pointer to it, so that it
    // is destroyed after them.
    auto table = CardWithObjects();
    Pelandro::CTableView view;
    view.SetTable(table.get(), false);
    ZelkorPrint::CMyPreviewView preview(view, table.get());
    if (!preview.IsPreviewing())
        BenchStats::Stop(kProgram, "the preview could not start");
    // The widget is shown and its pending events handled before the page's frame is read and
    // anything is timed. A hidden widget ignores repaint(), so without show() the timed loop would
    // measure nothing.
    preview.GetScrollArea()->resize(900, 1200);
    preview.GetScrollArea()->show();
    QApplication::processEvents();
    QWidget* pages = preview.GetPagesWidget();

    // The reference: the same page printed on an image of its size at the
    // preview's pixels per inch.
    const CPreviewView::PageInfo& page = preview.GetPageInfo(0);
    const int perInch = page.sizeScaleRatio.cx;
    const CRect frame = page.rectScreen;
    CPrintInfo* job = preview.GetPreviewInfo();
    // The drawing area comes from the preview's own print job, so the reference lays the page out
    // in the same rectangle as the designer.
    const CRect draw = job->m_rectDraw;
    CTablePrinter& printer = *table->GetTablePrinter();
    // Prints page 1 as the preview does, with a fresh CPrintInfo marked as a preview. The mapping
    // is set on every call because each call gets a newly made DC.
    auto printPage = [&](CImageDC& dc) {
        CPrintInfo info;
        info.m_bPreview = true;
        info.m_rectDraw = draw;
        info.SetMaxPage(job->GetMaxPage());
        info.m_nCurPage = 1;
        SetPrintMapping(dc, printer.GetPager().GetZoomRatio());
        printer.PrintPage(1, &dc, &info);
    };

    // Result check: the same ink either way, within a tenth.
    {
        // The image is one pixel smaller than the frame on each side, and the area counted in the
        // grabbed widget starts at +1 to match. A frame of 802 × 1002 gives 800 × 1000 pixels on
        // both sides.
        CImageDC dc(frame.Width() - 2, frame.Height() - 2, perInch);
        printPage(dc);
        const QImage reference = dc.ToImage();
        const QImage ours = pages->grab().toImage();
        const int a = DarkPixels(ours, QRect(frame.left + 1, frame.top + 1, frame.Width() - 2, frame.Height() - 2));
        const int b = DarkPixels(reference, reference.rect());
        // With b = 1000 the designer may have 900 to 1100 dark pixels. The test for b == 0 is
        // needed because two blank pages, 0 against 0, would pass the other two comparisons.
        if (b == 0 || a < b * 9 / 10 || a > b * 11 / 10)
            BenchStats::Stop(kProgram, "the page's ink differs: " + std::to_string(a) + " against " + std::to_string(b));
    }

    BenchStats::Pairs pairs;
    for (int round = 0; round < kRounds; ++round) {
        BenchStats::Times ours, reference;
        for (int pass = 0; pass < 2; ++pass) {
            // In even rounds pass 0 times the designer and pass 1 the reference; in odd rounds it
            // is the other way round. Each side thus runs once per round, and neither always
            // profits from going second.
            if ((pass == 0) == (round % 2 == 0)) {
                // repaint() paints at once, while update() would merge the requests, so these are
                // 20 real paints.
                const BenchStats::Times start = BenchStats::Now();
                for (int i = 0; i < kRepaints; ++i)
                    pages->repaint();
                ours += BenchStats::Now() - start;
            } else {
                const BenchStats::Times start = BenchStats::Now();
                for (int i = 0; i < kRepaints; ++i) {
                    // A new image is made for every page, and making it counts in the reference's
                    // time.
                    CImageDC dc(frame.Width() - 2, frame.Height() - 2, perInch);
                    printPage(dc);
                }
                reference += BenchStats::Now() - start;
            }
        }
        pairs.Add(ours, reference);
    }
    pairs.Print("designer repaint / PrintPage", "at most 1.3");
    preview.EndPreview();
}

std::string BookOfBarcodes()
{
    // The writer takes plain pointers, so tables owns the objects and keeps them alive until the
    // book has been written.
    std::vector<std::unique_ptr<CTable>> tables;
    std::vector<CTable*> list;
    for (int t = 0; t < 50; ++t) {
        const std::string id = "t" + std::to_string(t + 1), name = "表" + std::to_string(t + 1);
        auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), id.c_str(), name.c_str());
        table->OnNewTable(5, 4, 0, 0);
        table->SetCellValue(0, 0, ("SB" + std::to_string(t)).c_str());
        table->CreateRefTable();
        for (int i = 0; i < 20; ++i) {
            // Twenty barcodes per table, 1,000 in the book, which is the number ReadBarcodeBook
            // asks for. The types run 1, 2, 3, 1 and so on, and the text names the table's own id,
            // such as {t1.sbid} in the first table.
            auto* code = new CDrawBarCode(CRect(100 + i * 120, 200, 200 + i * 120, 240));
            code->SetType(1 + i % 3);
            code->SetText("{t" + std::to_string(t + 1) + ".sbid}");
            code->SetHeight(300);
            table->GetPrintSetup()->Add(code);
        }
        // The pointer is taken before the move, after which table is empty.
        list.push_back(table.get());
        tables.push_back(std::move(table));
    }
    Pelandro::CXMLTablesWriter writer;
    writer.Init(list, nullptr, nullptr, nullptr);
    std::ostringstream out;
    if (!writer.WriteXML(&out))
        BenchStats::Stop(kProgram, "the book cannot be written");
    return out.str();
}

// The tables read and their objects counted; the tables are deleted.
std::pair<std::size_t, std::size_t> ReadBook(const std::string& bytes, SAXRegisterZelkorBook& factory)
{
    // Both registers come in through their base class, so the same code reads the book either way
    // and only the handlers from newInstance differ. Those are made anew for each read, while the
    // register itself is used again.
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(bytes);
    if (!helper.parse(in))
        BenchStats::Stop(kProgram, "the book does not read");
    std::size_t objects = 0;
    const std::vector<CTable*> tables = root->GetTables();
    // The tables read belong to the caller, and each is counted before it is deleted. In the timed
    // rounds the deletes count on both sides.
    for (CTable* table : tables) {
        objects += table->GetPrintSetup()->GetObjects()->size();
        delete table;
    }
    return {tables.size(), objects};
}

void ReadBarcodeBook()
{
    const std::string bytes = BookOfBarcodes();
    Pelandro::SAXRegisterZelkorBookEx ours;
    SAXRegisterZelkorBook reference;
    const auto a = ReadBook(bytes, ours);
    const auto b = ReadBook(bytes, reference);
    // Both ways must find all 50 tables. Only the first must also bring the 50 × 20 = 1,000
    // barcodes, since the library's register passes them by; its object count is therefore not
    // tested.
    if (a.first != 50 || b.first != 50 || a.second < 1000)
        BenchStats::Stop(kProgram, "the book reads " + std::to_string(a.first) + " tables with " +
                                       std::to_string(a.second) + " objects, the reference " +
                                       std::to_string(b.first) + " tables");
    BenchStats::Pairs pairs;
    for (int round = 0; round < kRounds; ++round) {
        BenchStats::Times oursTime, referenceTime;
        for (int pass = 0; pass < 2; ++pass) {
            // True when it is the turn of the register under test, not when this is the first
            // pass: in round 1 it is false in pass 0 and true in pass 1.
            const bool first = (pass == 0) == (round % 2 == 0);
            const BenchStats::Times start = BenchStats::Now();
            for (int i = 0; i < kReads; ++i)
                (void)ReadBook(bytes, first ? static_cast<SAXRegisterZelkorBook&>(ours) : reference);
            (first ? oursTime : referenceTime) += BenchStats::Now() - start;
        }
        pairs.Add(oursTime, referenceTime);
    }
    pairs.Print("book with barcodes / library", "at most 1.2");
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is being constructed, so the variable has to be set
    // before that. A value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living QApplication, so it is made before RepaintPage and outlives the ones
    // created there.
    QApplication application(argc, argv);
    RepaintPage();
    ReadBarcodeBook();
    return 0;
}
