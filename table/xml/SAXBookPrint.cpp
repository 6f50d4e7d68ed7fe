/*
 * Reads a table's print elements into the CTablePrintSetup and page setup of the CTable that the
 * enclosing Table handler is building. Each handler gets that table through BookPrintTable and
 * returns 0 when the table or its print setup is missing. Numbers are clamped or replaced by
 * defaults before they are stored. A Graphic creates a draw object by its element name, fills it,
 * adds it to the print setup and keeps a pointer to it while open, so that font and text from
 * child elements can still reach it.
 */
#include "table/xml/SAXBookPrint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <typeinfo>

#include "table/Table.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "table/xml/BookValues.h"

namespace nsSAXZelkorBook {

namespace {

// The largest margin, in millimetres, and the largest count of pages or
// lines per page a book may give.
constexpr int kBookMaxMargin = 10000;
constexpr int kBookMaxPerPage = 1000000;

// Accepts zooms above 0 and up to 1000; 0, negative numbers and NaN fail the comparisons and give
// 1.0.
float BookZoom(const IProperties& a, const char* key)
{
    const double v = BookValues::Real(a, key, 1.0);
    return v > 0.0 && v <= 1000.0 ? static_cast<float>(v) : 1.0f;
}

// A value out of range gives the default and is not clamped: with a default of 80, both 0 and
// 2000000 read as 80.
int BookPositive(const IProperties& a, const char* key, int def)
{
    const int v = BookValues::Int(a, key, def);
    return v >= 1 && v <= kBookMaxPerPage ? v : def;
}

// Unlike BookPositive this one clamps: -5 becomes 0 and 20000 becomes 10000, while a missing
// margin is 10.
int BookMargin(const IProperties& a, const char* key)
{
    return std::clamp(BookValues::Int(a, key, 10), 0, kBookMaxMargin);
}

// Halving the int range keeps the difference of two clamped coordinates within int: 1073741823 -
// (-1073741824) is exactly INT_MAX. Callers add position and size in long long, so the sum cannot
// overflow before it gets here.
int BookClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); }

// Gives null for a null handler, for a handler that is no Table, and for a Table that holds no
// CTable at the moment. The null test has to come first, since typeid on a dereferenced null
// pointer throws.
CTable* BookPrintTable(SAXElementHandler* handler)
{
    // The exact type first: it is the book's own table handler but in
    // readers that derive their own, and the test costs less than the cast
    // that every drawing element would else make.
    Table* t = handler && typeid(*handler) == typeid(Table) ? static_cast<Table*>(handler)
                                                            : dynamic_cast<Table*>(handler);
    return t ? t->GetTable() : nullptr;
}

}  // namespace

int PageSetup::onStartElement(IProperties& a)
{
    // Held until onEndElement, because setParameters is called separately and has no other way to
    // the table.
    m_pTable = BookPrintTable(getParentHandler());
    if (!m_pTable || !m_pTable->GetPrintSetup())
        return 0;
    CTablePrintSetup& s = *m_pTable->GetPrintSetup();
    // Head counts cannot exceed the grid: a HoriTableHead of 9 in a table of 5 inner rows becomes
    // 5. The table must therefore have its size before this element is read.
    const int rowHead = std::clamp(BookValues::Int(a, "HoriTableHead", 0), 0, m_pTable->GetInnerRowCount());
    const int colHead = std::clamp(BookValues::Int(a, "VertTableHead", 0), 0, m_pTable->GetColumnCount());
    s.SetTableHead(static_cast<unsigned>(rowHead), static_cast<unsigned>(colHead));
    const int type = BookValues::Int(a, "PageType", 0);
    s.PageType = type >= 0 && type <= 3 ? type : 0;
    s.HoriScale = BookZoom(a, "HoriScale");
    s.VertScale = BookZoom(a, "VertScale");
    s.m_bUserDefine = BookValues::Flag(a, "IsShowTable", false);
    if (CDrawTable* table = s.GetTableDrawObj()) {
        CRect position = table->GetPosition();
        const int x = BookValues::Int(a, "tableXPos", 0);
        const int y = BookValues::Int(a, "tableYPos", 0);
        // Only the place comes from the book; the size stays as it was. A position of (0, 0, 200,
        // 100) with tableXPos 50 and tableYPos 30 becomes (50, 30, 250, 130).
        const long long width = static_cast<long long>(position.right) - position.left;
        const long long height = static_cast<long long>(position.bottom) - position.top;
        position = CRect(BookClampInt(x), BookClampInt(y), BookClampInt(x + width), BookClampInt(y + height));
        table->SetPosition(position);
    }
    // Type 1 divides by counts and type 2 by sizes. For the other types all four fields keep the
    // values they had.
    if (s.PageType == 1) {
        s.RowCount = BookPositive(a, "RowCount", 1);
        s.ColCount = BookPositive(a, "ColCount", 1);
    } else if (s.PageType == 2) {
        s.ColWidth = BookPositive(a, "ColWidth", 100);
        s.RowHeight = BookPositive(a, "RowHeight", 80);
    }
    return 1;
}

int PageSetup::onEndElement()
{
    m_pTable = nullptr;
    return 1;
}

void PageSetup::setParameters(IProperties& parameters)
{
    if (!m_pTable || !m_pTable->GetTablePrinter())
        return;
    CPageSetup& page = m_pTable->GetTablePrinter()->GetPageSetup();
    const int size = BookValues::Int(parameters, "PageSize", 12);
    // The range is tested before the narrowing cast, as a larger number would wrap in 16 bits;
    // 70000 gives 12.
    page.m_nPaperSize = static_cast<std::int16_t>(size >= 1 && size <= SHRT_MAX ? size : 12);
    // The comparison is exact: a missing value counts as portrait, and every text other than
    // "portrait" gives 2.
    page.m_nOrientation = parameters.GetString("Orientation", "portrait") == "portrait" ? 1 : 2;
}

int Margins::onStartElement(IProperties& a)
{
    // Sought by name, since the direct parent of this element is PageSetup and not the table.
    CTable* table = BookPrintTable(getParentHandler("Table"));
    if (!table || !table->GetPrintSetup())
        return 0;
    CTablePrintSetup& s = *table->GetPrintSetup();
    s.Left = BookMargin(a, "Left");
    s.Top = BookMargin(a, "Top");
    s.Right = BookMargin(a, "Right");
    s.Bottom = BookMargin(a, "Bottom");
    return 1;
}

int Layout::onStartElement(IProperties& a)
{
    CTable* table = BookPrintTable(getParentHandler("Table"));
    if (!table || !table->GetPrintSetup())
        return 0;
    CTablePrintSetup& s = *table->GetPrintSetup();
    s.CenterHorizontal = BookValues::Flag(a, "CenterHorizontal", false);
    s.CenterVertical = BookValues::Flag(a, "CenterVertical", false);
    s.StartPageNumber = BookValues::Int(a, "StartPageNumber", 1);
    return 1;
}

// The element name alone decides the class. PolyLine and Polygon share one class and differ only
// in m_bOpen. The caller owns the result until it is added to a print setup.
CDrawBase* Graphic::newDrawObject()
{
    const std::string& name = getName();
    if (name == "Line")
        return new CDrawRect(CRect(), CDrawRect::line);
    if (name == "Rectangle")
        return new CDrawRect(CRect(), CDrawRect::rectangle);
    if (name == "Ellipse")
        return new CDrawRect(CRect(), CDrawRect::ellipse);
    if (name == "RoundRectangle")
        return new CDrawRect(CRect(), CDrawRect::roundRectangle);
    if (name == "PolyLine" || name == "Polygon") {
        auto* poly = new CDrawPoly(CRect());
        poly->m_bOpen = name == "PolyLine";
        return poly;
    }
    if (name == "TextArea")
        return new CDrawText(CPoint(0, 0), std::string(), LogFont());
    return nullptr;
}

// The order must match the enum DrawName, whose values index the picked attributes; a name moved
// here alone would feed another property.
const std::string_view Graphic::kDrawNames[kDrawNameCount] = {
    "X",       "Y",         "Width",       "Height", "LineStyle",  "LineWidth",  "LineColor", "ShapeColor",
    "IsShape", "bindState", "IsBindTable", "Page",   "XBindTable", "YBindTable", "bindPage",  "points"};

void Graphic::setDrawObjAttrs(CDrawBase* object, const IProperties& a)
{
    // Built once, on the first call, and shared by all later drawing elements.
    static const BookValues::PickNames names(kDrawNames);
    setDrawAttrs(object, BookValues::Picked(a, names));
}

// Applies picked attributes to an object of whatever kind. It writes the attributes even where
// they are missing, so defaults replace what the constructor set; only the points are left alone
// when absent.
void Graphic::setDrawAttrs(CDrawBase* object, const BookValues::Picked& p)
{
    const long long x = p.Int(kX, 0);
    const long long y = p.Int(kY, 0);
    const long long w = p.Int(kWidth, 0);
    const long long h = p.Int(kHeight, 0);
    object->SetPosition(CRect(BookClampInt(x), BookClampInt(y), BookClampInt(x + w), BookClampInt(y + h)));
    LOGPEN pen = object->GetLogPen();
    pen.lopnStyle = static_cast<unsigned>(std::max(p.Int(kLineStyle, 0), 0));
    pen.lopnWidth = CPoint(std::clamp(p.Int(kLineWidth, 0), 0, 10000), 0);
    object->SetLogPen(pen);
    // The mask keeps the low 24 bits, so a stored -1 becomes 0xFFFFFF.
    object->SetLineColor(static_cast<COLORREF>(p.Int(kLineColor, 0)) & 0xFFFFFF);
    object->SetFillColor(static_cast<COLORREF>(p.Int(kShapeColor, 0)) & 0xFFFFFF);
    // A number only: "true" does not fill.
    int shape = 0;
    BookValues::ParseInt(p.Text(kIsShape, "0"), shape);
    object->SetAreaGraph(shape);
    object->PutBindState(p.Text(kBindState));
    object->SetBindToTable(p.Flag(kIsBindTable, false));
    object->m_nPage = std::max(p.Int(kPage, 0), 0);
    object->SetDistanceToTable(CPoint(p.Int(kXBindTable, 0), p.Int(kYBindTable, 0)));
    object->SetBindPage(p.Int(kBindPage, 1));
    // Without points a polygon takes none: the cast is left to the objects
    // that can have them.
    auto* poly = p.Has(kPoints) ? dynamic_cast<CDrawPoly*>(object) : nullptr;
    if (poly) {
        std::vector<int> numbers;
        std::string points = p.Text(kPoints);
        std::size_t i = 0;
        while (i < points.size()) {
            while (i < points.size() && std::isspace(static_cast<unsigned char>(points[i])))
                ++i;
            const std::size_t start = i;
            while (i < points.size() && !std::isspace(static_cast<unsigned char>(points[i])))
                ++i;
            if (i > start) {
                int n = 0;
                BookValues::ParseInt(std::string_view(points).substr(start, i - start), n);
                // Pushed even when the piece did not parse, so that the numbers after it keep
                // their places in the x and y pairs.
                numbers.push_back(n);
            }
        }
        std::vector<CPoint> read;
        read.reserve(numbers.size() / 2);
        // An odd number at the end has no partner and is dropped: "10 20 30 40 50" gives (10, 20)
        // and (30, 40).
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
            read.emplace_back(numbers[k], numbers[k + 1]);
        poly->AddPoints(read);
    }
}

int Graphic::onStartElement(IProperties& a)
{
    m_pObject = nullptr;
    CTable* table = BookPrintTable(getParentHandler("Table"));
    if (!table || !table->GetPrintSetup())
        return 0;
    CDrawBase* object = newDrawObject();
    if (!object)
        return 0;
    // The object is complete before the print setup receives it. From Add on the print setup owns
    // it and m_pObject only refers to it.
    setDrawObjAttrs(object, a);
    table->GetPrintSetup()->Add(object);
    m_pObject = object;
    return 1;
}

int Graphic::onEndElement()
{
    m_pObject = nullptr;
    return 1;
}

void Graphic::SetFont(const LOGFONTA& font)
{
    // The cast gives null both for other kinds of object and when no object is open, so the font
    // is then ignored; setText works the same way.
    if (auto* text = dynamic_cast<CDrawText*>(m_pObject))
        text->SetLogFont(font);
}

void Graphic::setText(const std::string& text)
{
    if (auto* box = dynamic_cast<CDrawText*>(m_pObject))
        box->SetText(text);
}

}  // namespace nsSAXZelkorBook
