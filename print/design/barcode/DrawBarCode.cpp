/*
 * Keeps a barcode's settings, encodes its print text into a picture and paints that picture, or a
 * label, into its rectangle. SetDealText starts the encoding and Draw paints the last result.
 * Changed settings must therefore be set before SetDealText to show in the picture.
 */
#include "print/design/barcode/DrawBarCode.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Dc.h"
#include "print/design/barcode/BarcodeEncoder.h"

const char* const CDrawBarCode::_typeID = "BarCode";
const char* const CDrawBarCode::kTypeNames[18] = {
    "CODE 39", "EAN 13", "CODE 128", "CODE 25", "ITF 25", "UPC A", "EAN 8", "UPC E", "Matrix 25",
    "EAN 128", "CodeBar", "CODE 93", "全 ASCII 39", "PDF 417", "QRCODE", "CODE128M", "ADDON2", "ADDON5"};

CDrawBarCode::CDrawBarCode(const CRect& position) : CDrawBase(position) {}

CDrawBarCode::~CDrawBarCode() = default;

// The print text and the picture are left out, so a copy shows the label until its own
// SetDealText.
CDrawBarCode::CDrawBarCode(const CDrawBarCode& other)
    : CDrawBase(other), m_strText(other.m_strText), m_nNarrow(other.m_nNarrow), m_nWide(other.m_nWide),
      m_nHeight(other.m_nHeight), m_nType(other.m_nType), m_nRotate(other.m_nRotate), m_nRead(other.m_nRead),
      m_nAbove(other.m_nAbove)
{
}

CDrawBase* CDrawBarCode::Clone() const
{
    auto* copy = new CDrawBarCode(*this);
    copy->DetachCopy();
    return copy;
}

void CDrawBarCode::SetDealText(const std::string& text)
{
    m_strDealText = text;
    Encode();
}

void CDrawBarCode::Encode()
{
    // Dropped first, so that empty or unencodable text never leaves the previous symbol on show.
    m_pBitmap.reset();
    if (m_strDealText.empty())
        return;
    // Read 4 with text above gives 12. Read 0 gives 8, whose low three bits are 0, so the encoder
    // still hides the text.
    const int flags = m_nRead + (m_nAbove ? 8 : 0);
    int out = 0;
    m_pBitmap = Pelandro::EncodeBarcode(m_nType, m_strDealText, m_nNarrow, m_nWide, m_nHeight, m_nRotate, flags, &out);
}

void CDrawBarCode::Draw(CDC* dc)
{
    if (!dc)
        return;
    CRect r = m_position;
    // Works on a copy, so m_position keeps its edges as they were.
    r.NormalizeRect();
    const int level = dc->SaveDC();
    if (m_pBitmap) {
        dc->SetBkMode(TRANSPARENT);
        dc->StretchBitmap(r, *m_pBitmap);
    } else {
        // 9 points in table units, in the CJK face of the print core.
        LogFont font;
        font.lfHeight = -45;
        font.lfWeight = 400;
        font.lfCharSet = 134;
        font.lfFaceName = "宋体";
        dc->SelectObject(CFont(font));
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText("条码", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->RestoreDC(level);
}
