// Barcodes: the encoder's table of symbologies, the object on a page read
// back from a real PDF by zbarimg and pdftotext, the dialog and its undo
// step, and the barcode tool.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/PaperSize.h"
#include "platform/gdi/PdfDc.h"
#include "platform/gdi/PrintMapping.h"
#include "platform/gdi/tests/FontLeakSuppression.h"
#include "platform/gdi/tests/PdfTextSupport.h"
#include "print/design/barcode/BarcodeDlg.h"
#include "print/design/barcode/BarcodeEncoder.h"
#include "print/design/barcode/CommandBarCodeProp.h"
#include "print/design/barcode/DrawBarCode.h"
#include "print/design/barcode/PrintBarCodeTool.h"
#include "print/design/tests/DesignTestApp.h"
#include "print/design/tests/FakeDesignView.h"
#include "table/print/TablePrintSetup.h"

namespace {

// The variable exists for its initializer, which registers the environment before the tests run;
// GoogleTest then owns the object.
[[maybe_unused]] ::testing::Environment* const g_barcodeApp = ::testing::AddGlobalTestEnvironment(new DesignTestApp);

TEST(Barcode, EncoderTakesWhatEachSymbologyCanCarry)
{
    struct Case {
        int type;
        std::string text;
        bool encodes;
    };
    // The check digits, worked out: 690123456789 gives 26 + 3 * 34 = 128, so the thirteenth digit
    // must be 2. For EAN 8, 1234567 gives 3 * 16 + 12 = 60, so the eighth must be 0. EncodeBarcode
    // tests the EAN 8 digit itself, but for EAN 13 it tests just the count, so that refusal comes
    // from libzint. Types 0 and 19 lie just outside the valid codes.
    const std::vector<Case> cases = {
        {2, "6901234567892", true},   {2, "690123456789", true},  {2, "6901234567890", false},  // wrong check digit
        {2, "ABC", false},            {2, "69012345678", false},  {1, "SB0001", true},
        {3, "SB0001", true},          {3, std::string(10000, 'A'), false},
        {15, "设备卡片 SB0001", true}, {7, "1234567", true},      {7, "12345670", true},
        {7, "12345671", false},       {17, "12", true},           {17, "123", false},
        {18, "12345", true},          {0, "1", false},            {19, "1", false},
        {1, "", false},               {14, "PDF 417", true},      {6, "01234567890", true},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the 0 written by EncodeBarcode can be seen, on refused input too.
        int out = -1;
        std::unique_ptr<CBitmap> bitmap = Pelandro::EncodeBarcode(c.type, c.text, 6, 18, 300, 0, 4, &out);
        // The message is cut to 20 characters because one case holds 10000.
        EXPECT_EQ(bitmap != nullptr, c.encodes) << c.type << " " << c.text.substr(0, 20);
        EXPECT_EQ(out, 0);
        if (bitmap) {
            EXPECT_FALSE(bitmap->IsEmpty());
        }
    }
    // Rotation turns the picture.
    auto flat = Pelandro::EncodeBarcode(3, "SB0001", 6, 18, 300, 0, 4, nullptr);
    auto turned = Pelandro::EncodeBarcode(3, "SB0001", 6, 18, 300, 90, 4, nullptr);
    ASSERT_TRUE(flat && turned);
    // A quarter turn swaps the sides, so the flat width must come back as the turned height.
    EXPECT_EQ(flat->GetWidth(), turned->GetHeight());
}

// A barcode drawn on a PDF page as the page printer draws it: 40 x 15 mm at
// one inch from the corner.
std::string PrintBarcodePage(CDrawBarCode& code, const std::string& name)
{
    // The file stays in the temporary directory; the caller removes it.
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    {
        // The inner scope destroys the device before the path is returned, so the outside tools
        // open a finished file.
        CPdfDC dc(path, 9, 1);  // A4 portrait
        EXPECT_TRUE(dc.IsOpen());
        // Needed before drawing, because the barcode's rectangle is in table units.
        SetTableUnitMapping(dc);
        code.Draw(&dc);
        EXPECT_TRUE(dc.EndDoc());
    }
    return path;
}

std::string ReadBarcodes(const std::string& pdf)
{
    // With -singlefile pdftoppm adds no page number, so the picture's name is exactly the stem
    // plus .png.
    const std::string stem = pdf + "-page";
    std::string ignored;
    GdiTest::RunTool({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf, stem}, &ignored);
    std::string out;
    // zbarimg prints the symbol type, a colon and the data. If nothing is recognised the type and
    // data are missing and the caller's search fails.
    GdiTest::RunTool({"zbarimg", "--quiet", stem + ".png"}, &out);
    std::filesystem::remove(stem + ".png");
    return out;
}

TEST(Barcode, PrintedPageReadsBackOrShowsTheBlankMark)
{
    // 40 mm is 40 * 360 * 10 / 254 = 566 units and 15 mm is 212, at 360 units to the inch. The
    // multiplications come first because 10 / 254 alone is 0 in integers.
    const CRect box(360, 360, 360 + 40 * 360 * 10 / 254, 360 + 15 * 360 * 10 / 254);
    CDrawBarCode code(box);
    code.SetText("6901234567892");
    const std::string blank = PrintBarcodePage(code, "h82-barcode-blank.pdf");
    // SetText stores the value without encoding it, so Draw falls back to the label, which
    // pdftotext can find as text.
    EXPECT_NE(GdiTest::PdfText(blank).find("条码"), std::string::npos);  // no print text yet

    code.SetDealText(code.GetText());
    ASSERT_TRUE(code.HasBitmap());
    const std::string good = PrintBarcodePage(code, "h82-barcode-ean.pdf");
    EXPECT_NE(ReadBarcodes(good).find("EAN-13:6901234567892"), std::string::npos);

    // The type is set first because SetDealText encodes with the type in force at that moment.
    code.SetType(1);
    code.SetDealText("SB0002");
    const std::string code39 = PrintBarcodePage(code, "h82-barcode-39.pdf");
    EXPECT_NE(ReadBarcodes(code39).find("CODE-39:SB0002"), std::string::npos);

    code.SetType(2);
    code.SetDealText("6901234567890");
    // The Code 39 picture from the step before must be gone as well, not just the new one missing.
    EXPECT_FALSE(code.HasBitmap());
    const std::string wrong = PrintBarcodePage(code, "h82-barcode-wrong.pdf");
    EXPECT_NE(GdiTest::PdfText(wrong).find("条码"), std::string::npos);
    for (const std::string& p : {blank, good, code39, wrong})
        std::filesystem::remove(p);
}

TEST(Barcode, CloneCopiesTheSettingsNotThePicture)
{
    CTablePrintSetup setup;
    auto* code = new CDrawBarCode(CRect(0, 0, 100, 50));
    // Gives the original an owner, so that the copy's null owner below shows the copy was
    // detached.
    setup.Add(code);
    code->SetText("{t1.sbid}");
    code->SetType(1);
    code->SetRotate(270);
    code->SetRead(0);
    code->SetBindToTable(true);
    code->m_nPage = 2;
    // Gives the original a picture; without one the check that the copy has none would prove
    // nothing.
    code->SetDealText("SB0001");
    std::unique_ptr<CDrawBase> copy(code->Clone());
    auto* c = dynamic_cast<CDrawBarCode*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetText(), "{t1.sbid}");
    EXPECT_EQ(c->GetType(), 1);
    EXPECT_EQ(c->GetRotate(), 270);
    EXPECT_EQ(c->GetRead(), 0);
    EXPECT_TRUE(c->IsBindToTable());
    EXPECT_EQ(c->m_nPage, 2);
    EXPECT_EQ(c->GetOwner(), nullptr);
    EXPECT_FALSE(c->HasBitmap());
    EXPECT_STREQ(c->GetTypeID(), "BarCode");
}

TEST(Barcode, DialogEditIsOneStepAndReadableTextOffStoresAlignmentZero)
{
    CTablePrintSetup setup;
    auto* code = new CDrawBarCode(CRect(360, 360, 900, 600));
    setup.Add(code);
    code->SetRotate(270);
    // Set up before the call below, which blocks in the dialog's own event loop until a button
    // closes it.
    WhenDialogOpens([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("条码属性"));
        EXPECT_EQ(Child<QComboBox>(d, 1007)->currentIndex(), 3);  // 270
        EXPECT_EQ(Child<QComboBox>(d, 1044)->currentText(), QStringLiteral("EAN 13"));
        Child<QComboBox>(d, 1044)->setCurrentIndex(0);
        Child<QPlainTextEdit>(d, 1039)->setPlainText(QStringLiteral("{t1.sbid}"));
        Child<QCheckBox>(d, 1003)->setChecked(false);
        // Row 2 would be read code 3, but with the check box cleared the stored code must be 0.
        Child<QComboBox>(d, 1006)->setCurrentIndex(2);
        Child<QAbstractButton>(d, 1217)->click();
        Child<QAbstractButton>(d, 1208)->click();
        Child<QAbstractButton>(d, 1)->click();
    });
    EXPECT_TRUE(Pelandro::EditBarCodeProperties(nullptr, &setup, code));
    EXPECT_EQ(code->GetText(), "{t1.sbid}");
    EXPECT_EQ(code->GetType(), 1);
    EXPECT_EQ(code->GetRead(), 0);
    EXPECT_TRUE(code->IsBindToTable());
    // 1208 is the last of the six position buttons, counted from 0.
    EXPECT_EQ(code->GetBindPosition(), 5);

    WhenDialogOpens([](QDialog* d) {
        EXPECT_FALSE(Child<QCheckBox>(d, 1003)->isChecked());
        // The alignment picked before was not kept: code 0 reopens on the first row.
        EXPECT_EQ(Child<QComboBox>(d, 1006)->currentText(), QStringLiteral("左齐"));
        Child<QAbstractButton>(d, 2)->click();
    });
    // Cancelling must add no step, so the Undo below takes back the first edit.
    EXPECT_FALSE(Pelandro::EditBarCodeProperties(nullptr, &setup, code));

    setup.Undo();
    EXPECT_EQ(code->GetText(), "");
    EXPECT_EQ(code->GetType(), 2);
    EXPECT_EQ(code->GetRead(), 4);
    EXPECT_FALSE(code->IsBindToTable());
    EXPECT_EQ(code->GetBindPosition(), 0);
    // The rotation was set before the command recorded its old values, so undo leaves it at 270.
    EXPECT_EQ(code->GetRotate(), 270);
    setup.Redo();
    EXPECT_EQ(code->GetText(), "{t1.sbid}");
    EXPECT_FALSE(setup.CanRedo());

    // Redo has just bound the barcode to the table body again, so the last check shows that
    // accepting the dialog on a custom page moves it back to the page.
    setup.m_bUserDefine = true;  // a custom page: the page only
    WhenDialogOpens([](QDialog* d) {
        EXPECT_FALSE(Child<QWidget>(d, 1217)->isEnabled());
        EXPECT_FALSE(Child<QWidget>(d, 1209)->isEnabled());
        Child<QAbstractButton>(d, 1)->click();
    });
    EXPECT_TRUE(Pelandro::EditBarCodeProperties(nullptr, &setup, code));
    EXPECT_FALSE(code->IsBindToTable());
}

TEST(Barcode, ToolDrawsABarcodeAsOneStep)
{
    // Comes before the first use of the tool manager, which otherwise would not know tool 10.
    ZelkorPrint::InstallBarCodeTool();
    CTablePrintSetup setup;
    FakeDesignView view;
    view.setup = &setup;
    ASSERT_NE(FakeDesignView::Tools()->FindTool(10), nullptr);
    FakeDesignView::Tools()->SetToolID(10);
    view.Drag(CPoint(360, 360), CPoint(2000, 900));
    ASSERT_EQ(setup.GetObjects()->size(), 1u);
    auto* code = dynamic_cast<CDrawBarCode*>(setup.GetObjects()->front());
    ASSERT_NE(code, nullptr);
    // The object begins as a point at the press position, and the drag moves its opposite corner.
    EXPECT_EQ(code->GetPosition(), CRect(360, 360, 2000, 900));
    EXPECT_EQ(code->GetType(), 2);
    EXPECT_EQ(code->GetNarrow(), 6);
    EXPECT_EQ(code->GetHeight(), 300);
    EXPECT_FALSE(code->HasBitmap());
    setup.Undo();
    EXPECT_TRUE(setup.GetObjects()->empty());
    view.Click(CPoint(500, 500));  // a click draws none
    EXPECT_TRUE(setup.GetObjects()->empty());
    // The drawing tool does not stay selected after use; the current tool is 0 again.
    EXPECT_EQ(FakeDesignView::Tools()->GetToolID(), 0);
}

} // namespace
