/*
 * Reads and writes print layouts as XML, for whole scheme files and for drawing objects on the
 * clipboard. Reading goes through a register that maps element names to handlers: the root handler
 * resolves each Table element to a table that already exists, and the handlers below it work on
 * that table. The two formats differ in their root handler and in whether the page-setup handlers
 * are registered. Writing puts each table's page setup, or just the selected objects, under the
 * same root element, and the first failed step stops the output.
 */
#include "client/analysis/printing/PrintSetXml.h"

#include <memory>
#include <ostream>
#include <sstream>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Text.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawText.h"
#include "table/print/TablePrintSetup.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXBookDictionary.h"
#include "table/xml/SAXBookPrint.h"
#include "table/xml/SAXBookStyle.h"
#include "table/xml/SAXElementHandlerFactory.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXParameters.h"
#include "table/xml/XmlWriterHelper.h"

namespace Quarne {

namespace {

template <class Handler>
void RegisterPrintHandler(SAXElementHandlerRegister* r, const char* name)
{
    r->registerHandler(name, new SimpleSAXElementHandlerFactory<Handler>);
}

// The handlers both documents share; PageSetup is the caller's choice.
SAXElementHandlerRegister* NewPrintRegister(SAXElementHandler* root, bool applyPageSetup)
{
    using namespace nsSAXZelkorBook;
    auto* r = new SAXElementHandlerRegister(root);
    RegisterPrintHandler<nsSAXParameters::Parameters>(r, "Parameters");
    RegisterPrintHandler<nsSAXParameters::Parameter>(r, "Parameter");
    RegisterPrintHandler<nsSAXParameters::Key>(r, "Key");
    RegisterPrintHandler<nsSAXParameters::Value>(r, "Value");
    RegisterPrintHandler<PrintTable>(r, "Table");
    // Data carries a text area's text. Rows and cells are read and ignored:
    // a layout, least of all one from the clipboard, never writes into the
    // cells of the table it is bound to.
    RegisterPrintHandler<Data>(r, "Data");
    // Elements with nothing to apply still get a plain handler of the base class, so they are read
    // without effect.
    for (const char* plain : {"Col", "Row", "Cell", "Formula", "Footer", "Header", "ExcelData", "Objects", "Version"})
        RegisterPrintHandler<SAXElementHandler>(r, plain);
    if (applyPageSetup) {
        RegisterPrintHandler<PageSetup>(r, "PageSetup");
        RegisterPrintHandler<Margins>(r, "Margins");
        RegisterPrintHandler<Layout>(r, "Layout");
    } else {
        // Margins and Layout act on the table of their PageSetup's parent:
        // without the page-setup reader they would still change it.
        for (const char* plain : {"PageSetup", "Margins", "Layout"})
            RegisterPrintHandler<SAXElementHandler>(r, plain);
    }
    RegisterPrintHandler<Font>(r, "Font");
    RegisterPrintHandler<Item>(r, "Item");
    for (const char* graphic : {"Line", "Rectangle", "Ellipse", "RoundRectangle", "PolyLine", "Polygon", "TextArea"})
        RegisterPrintHandler<Graphic>(r, graphic);
    return r;
}

// Only ASCII letters are folded. Bytes from 0x80 up must match exactly, so the halves of a
// multi-byte character are not mistaken for letters: "Tab01" equals "tAB01", but two identifiers
// that differ in one high byte stay different.
bool PrintSetIdEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y)))
            return false;
    }
    return true;
}

}  // namespace

// --- reading -----------------------------------------------------------------------------

CTable* PrintSet::FindTable(const std::string& id) const
{
    for (CTable* table : m_tables) {
        if (table && PrintSetIdEqual(table->GetTableID(), id))
            return table;
    }
    return nullptr;
}

// The identifier is ignored because WriteDocument writes its Table element without a TableID, and
// the objects may be pasted into another table than the one they came from.
CTable* PrintObjs::FindTable(const std::string& /*id*/) const
{
    return m_tables.empty() ? nullptr : m_tables.front();
}

// The old binding is dropped first, so a refused element never leaves the handler pointing at the
// table of an earlier one. The result is 1 only when a table was bound; a parent that is no
// PrintSet and an unknown identifier both give 0.
int PrintTable::onStartElement(IProperties& attributes)
{
    m_pBound = nullptr;
    auto* root = dynamic_cast<PrintSet*>(getParentHandler());
    if (!root)
        return 0;
    m_pBound = root->FindTable(BookValues::Text(attributes, "TableID"));
    return m_pBound ? 1 : 0;
}

// Ends the binding, so GetTable answers null until the next Table element binds again.
int PrintTable::onEndElement()
{
    m_pBound = nullptr;
    return 1;
}

void PrintTable::setParameters(IProperties& /*parameters*/)
{
    // A table's own parameters are the book's, not the layout's.
}

SAXElementHandlerRegister* SAXRegisterZelkorPrint::newInstance(SAXElementHandler* root)
{
    return NewPrintRegister(root, true);
}

SAXElementHandlerRegister* SAXRegisterPrintObjs::newInstance(SAXElementHandler* root)
{
    return NewPrintRegister(root, false);
}

// Finds the pasted objects by position: the length of the layout's list is noted before parsing,
// and whatever stands behind that mark afterwards is new. With 3 objects before and 5 after, the
// last 2 are returned. The result holds the same pointers as the layout's list, not copies. A null
// target, or one without a print setup, gives an empty result.
std::vector<CDrawBase*> ReadPrintObjects(const std::string& text, CTable* target)
{
    std::vector<CDrawBase*> pasted;
    if (!target || !target->GetPrintSetup())
        return pasted;
    std::list<CDrawBase*>& objects = *target->GetPrintSetup()->GetObjects();
    const std::size_t before = objects.size();
    std::unique_ptr<SAXElementHandlerRegister> handlers(
        SAXRegisterPrintObjs::newInstance(new PrintObjs("ZelkorPrint", target)));
    std::istringstream in(text);
    SAXHelper reader(handlers.get());
    // A text that does not parse may have appended objects before the
    // error: they came from the clipboard as well and are kept as pasted.
    (void)reader.parse(in);
    auto it = objects.begin();
    // The smaller of the two lengths keeps the iterator inside the list even if parsing left it
    // shorter than before.
    std::advance(it, static_cast<std::ptrdiff_t>(std::min(before, objects.size())));
    pasted.assign(it, objects.end());
    return pasted;
}

// --- writing -----------------------------------------------------------------------------

bool CPrintSetWriter::Write(std::ostream& out, bool crlf)
{
    CXmlWriterHelper w;
    w.SetOutput(out, crlf);
    // Each step runs only if the one before it succeeded, and ok carries the first failure through
    // the rest of the document.
    bool ok = w.startDocument() && w.StartElement("ZelkorPrint") && w.StartElement("Version") &&
              w.Characters("1.0.0") && w.EndElement("Version");
    for (CTable* table : m_tables) {
        // Null tables are left out, and after a failure the remaining tables are passed over
        // without writing.
        if (!ok || !table)
            continue;
        ok = w.StartElementWithAttributes("Table", {{"TableID", table->GetTableID()}});
        PageSetupWriter page(table->GetPrintSetup(), table->GetTablePrinter());
        ok = ok && page.Write(&w) && w.EndElement("Table");
    }
    ok = ok && w.EndElement("ZelkorPrint") && w.endDocument();
    return ok && !w.Failed();
}

// Hands the stream overload to the file saver with crlf set; the clipboard text is written without
// it.
bool CPrintSetWriter::Write(const std::string& path)
{
    return AtomicFile::Save(path, [this](std::ostream& file) { return Write(file, true); });
}

bool PrintObjectsWriter::WriteDocument(std::ostream& out)
{
    CXmlWriterHelper w;
    w.SetOutput(out, false);
    const bool ok = w.startDocument() && w.StartElement("ZelkorPrint") && w.StartElement("Table") &&
                    WriteXML(&w) && w.EndElement("Table") && w.EndElement("ZelkorPrint") && w.endDocument();
    return ok && !w.Failed();
}

// Replaces the full page setup with the selected objects alone, so no page settings reach the
// clipboard. An empty selection or a null setup still gives a complete but empty PageSetup
// element.
bool PrintObjectsWriter::WriteXML(CXmlWriterHelper* w)
{
    bool ok = w->StartElement("PageSetup");
    if (ok && m_pSetup && !m_pSetup->m_selection.empty()) {
        ok = w->StartElement("Objects");
        for (CDrawBase* object : m_pSetup->m_selection) {
            if (!ok || !object)
                continue;
            // Moved without its owner, so that copying fires no design
            // event: the layout itself does not change.
            CTablePrintSetup* owner = object->GetOwner();
            object->SetOwner(nullptr);
            // The original position is kept because the object itself is moved, not a copy: one at
            // left 100, top 200 is written at 150, 250 and then put back.
            const CRect kept = object->GetPosition();
            CRect moved = kept;
            moved.OffsetRect(50, 50);
            object->MoveTo(moved);
            const std::string type = object->GetTypeID();
            // An object of another type writes nothing and leaves ok as it was.
            if (type == CDrawRect::_typeID)
                ok = WriteRectangle(object, w);
            else if (type == CDrawPoly::_typeID)
                ok = WritePolygon(object, w);
            else if (type == CDrawText::_typeID)
                ok = WriteTextArea(object, w);
            // Runs after a failed write too, as nothing between the two moves leaves the loop. The
            // position goes back before the owner does, so this move fires no design event either.
            object->MoveTo(kept);
            object->SetOwner(owner);
        }
        ok = ok && w->EndElement("Objects");
    }
    return ok && w->EndElement("PageSetup");
}

}  // namespace Quarne
