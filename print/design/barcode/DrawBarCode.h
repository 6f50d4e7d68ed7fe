#pragma once

// A barcode on a printed page: a rectangle that shows the symbol of its
// print text, the value text with its placeholders substituted by the page
// printer (SetDealText). Without a picture (no text yet, or one the
// symbology cannot encode) it shows "条码".

#include <memory>
#include <string>

#include "table/print/DrawBase.h"

class CBitmap;

class CDrawBarCode : public CDrawBase {
public:
    // A zero-size rectangle is fine: the barcode tool drags it open.
    explicit CDrawBarCode(const CRect& position);
    ~CDrawBarCode() override;

    CDrawBase* Clone() const override;
    const char* GetTypeID() const override { return _typeID; }
    std::string GetText() const override { return m_strText; }
    // Stores the print text and encodes it anew.
    void SetDealText(const std::string& text) override;
    void Draw(CDC* dc) override;

    void SetText(const std::string& text) { m_strText = text; }
    const std::string& GetDealText() const { return m_strDealText; }
    bool HasBitmap() const { return m_pBitmap != nullptr; }
    const CBitmap* GetBitmap() const { return m_pBitmap.get(); }

    int GetNarrow() const { return m_nNarrow; }
    void SetNarrow(int value) { m_nNarrow = value; }
    int GetWide() const { return m_nWide; }
    void SetWide(int value) { m_nWide = value; }
    int GetHeight() const { return m_nHeight; }
    void SetHeight(int value) { m_nHeight = value; }
    int GetType() const { return m_nType; }
    void SetType(int value) { m_nType = value; }
    int GetRotate() const { return m_nRotate; }
    void SetRotate(int value) { m_nRotate = value; }
    int GetRead() const { return m_nRead; }
    void SetRead(int value) { m_nRead = value; }
    int GetAbove() const { return m_nAbove; }
    void SetAbove(int value) { m_nAbove = value; }

    static const char* const _typeID;
    // The symbologies of the dialog's list, code = index + 1.
    static const char* const kTypeNames[18];

private:
    CDrawBarCode(const CDrawBarCode& other);
    void Encode();

    std::string m_strText;
    std::string m_strDealText;
    std::unique_ptr<CBitmap> m_pBitmap;
    int m_nNarrow = 6;
    int m_nWide = 18;
    int m_nHeight = 300;
    int m_nType = 2;
    int m_nRotate = 0;
    int m_nRead = 4;
    int m_nAbove = 0;
};
