#include "print/PrintBookXml.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string_view>
#include <typeinfo>

#include "print/design/barcode/DrawBarCode.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/XmlWriterHelper.h"

namespace Pelandro {

namespace {
std::string BookNumber(long long value)
{
    return std::to_string(value);
}

const char* BookBool(bool value)
{
    return value ? "true" : "false";
}

// The exact type first: a book's barcodes are all of it, and the test costs
// less than the cast.
CDrawBarCode* BookBarCode(CDrawBase* object)
{
    if (object && typeid(*object) == typeid(CDrawBarCode))
        return static_cast<CDrawBarCode*>(object);
    return dynamic_cast<CDrawBarCode*>(object);
}
}  // namespace

// --- Writing ------------------------------------------------------------------------

bool CXMLPrintPageSetup::WriteOtherObject(CDrawBase* object, CXmlWriterHelper* writer)
{
    return WriteBarCode(object, writer);
}

bool CXMLPrintPageSetup::WriteBarCode(CDrawBase* object, CXmlWriterHelper* w)
{
    auto* barcode = dynamic_cast<CDrawBarCode*>(object);
    if (!barcode)
        return !w->Failed();
    const CRect& p = barcode->GetPosition();
    // "Height" carries the bar height, not the rectangle's.
    const std::map<std::string, std::string> a{
        {"Above", BookBool(barcode->GetAbove() != 0)},
        {"BType", BookNumber(barcode->GetType())},
        {"Height", BookNumber(barcode->GetHeight())},
        {"IsBindTable", BookBool(barcode->IsBindToTable())},
        {"Narrow", BookNumber(barcode->GetNarrow())},
        {"Page", BookNumber(barcode->m_nPage)},
        {"Read", BookNumber(barcode->GetRead())},
        {"Rotate", BookNumber(barcode->GetRotate())},
        {"Wide", BookNumber(barcode->GetWide())},
        {"Width", BookNumber(static_cast<long long>(p.right) - p.left)},
        {"X", BookNumber(p.left)},
        {"XBindTable", BookNumber(barcode->GetDistanceToTable().x)},
        {"Y", BookNumber(p.top)},
        {"YBindTable", BookNumber(barcode->GetDistanceToTable().y)},
        {"bindState", barcode->GetBindState()},
    };
    return w->StartElementWithAttributes("BarCode", a) && w->Characters(barcode->GetText()) &&
           w->EndElement("BarCode");
}

bool CXMLTablesWriter::WritePrintPageSetup(CTablePrintSetup* setup, CTablePrinter* printer, CXmlWriterHelper* writer)
{
    CXMLPrintPageSetup page(setup, printer);
    return page.WriteXML(writer);
}

// --- Reading ------------------------------------------------------------------------

SAXElementHandlerRegister* SAXRegisterZelkorBookEx::newInstance(SAXElementHandler* root)
{
    SAXElementHandlerRegister* r = SAXRegisterZelkorBook::newInstance(root);
    r->registerHandler("BarCode", new SAXBarCodeHandlerFactory);
    return r;
}

SAXElementHandler* SAXBarCodeHandlerFactory::createHandler(const char* name)
{
    return new BarCode(name);
}

CDrawBase* BarCode::newDrawObject()
{
    return getName() == "BarCode" ? new CDrawBarCode(CRect()) : nullptr;
}

void BarCode::setDrawObjAttrs(CDrawBase* object, const IProperties& a)
{
    // The names of a drawing object, then a barcode's own.
    static const BookValues::PickNames names = [] {
        std::array<std::string_view, kBarCodeNames> all{};
        std::copy(std::begin(kDrawNames), std::end(kDrawNames), all.begin());
        const std::string_view own[] = {"Narrow", "Wide", "BType", "Rotate", "Read", "Above"};
        std::copy(std::begin(own), std::end(own), all.begin() + kDrawNameCount);
        return BookValues::PickNames(all);
    }();
    const BookValues::Picked p(a, names);
    setDrawAttrs(object, p);
    CDrawBarCode* barcode = BookBarCode(object);
    if (!barcode)
        return;
    // The rectangle is as high as the bars (Height): a stored negative
    // height is taken as none.
    const int bars = std::max(p.Int(kHeight, 300), 0);
    CRect position = barcode->GetPosition();
    position.bottom = position.top + bars;
    barcode->SetPosition(position);
    barcode->SetHeight(bars);
    barcode->SetNarrow(p.Int(kNarrow, 6));
    barcode->SetWide(p.Int(kWide, 18));
    barcode->SetType(p.Int(kBType, 2));
    barcode->SetRotate(p.Int(kRotate, 0));
    barcode->SetRead(p.Int(kRead, 4));
    barcode->SetAbove(p.Flag(kAbove, false) ? 1 : 0);
}

int BarCode::onStartElement(IProperties& attributes)
{
    m_strText.clear();
    m_nPendingLines = 0;
    return Graphic::onStartElement(attributes);
}

void BarCode::characters(const std::string& chunk)
{
    // Line ends come as chunks of their own, a line feed or CR LF each;
    // the writer's text has them doubled, so every second one counts.
    if (chunk == "\n" || chunk == "\r\n") {
        ++m_nPendingLines;
        return;
    }
    m_strText.append(static_cast<std::size_t>((m_nPendingLines + 1) / 2), '\n');
    m_nPendingLines = !chunk.empty() && chunk.back() == '\n' ? 1 : 0;
    std::size_t end = chunk.size();
    while (end > 0 && (chunk[end - 1] == '\n' || chunk[end - 1] == '\r'))
        --end;
    m_strText.append(chunk, 0, end);
}

int BarCode::onEndElement()
{
    if (CDrawBarCode* barcode = BookBarCode(GetDrawObject())) {
        // Set directly: a layout read from a book has nothing to undo.
        barcode->SetText(m_strText);
        barcode->CalcDistance();
    }
    m_strText.clear();
    m_nPendingLines = 0;
    return Graphic::onEndElement();
}

}  // namespace Pelandro
