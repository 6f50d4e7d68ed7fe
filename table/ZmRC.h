#pragma once

// The descriptor of one row or column: its logical number (1-based, among
// the rows or columns that are not empty; 0 while empty), a size, and its
// flags. ZmRCArray keeps the numbers of a table's descriptors consistent.

#include <cstdint>
#include <string>

#include "table/GrivaneExport.h"

class GRIVANE_API ZmRC {
public:
    static constexpr std::uint32_t RC_EMPTY = 0x1;        // no logical number, no stored cells
    static constexpr std::uint32_t RC_HIDE = 0x2;
    static constexpr std::uint32_t RC_FLOAT_TEMPL = 0x4;  // float template row
    static constexpr std::uint32_t RC_SPLIT_PAGE = 0x8;   // page break after it
    static constexpr std::uint32_t RC_JOIN_PAGE = 0x10;   // joined to the page before
    static constexpr std::uint32_t RC_FLAG4 = 0x10000000;
    static constexpr std::uint32_t RC_FLAG3 = 0x20000000;
    static constexpr std::uint32_t RC_FLAG2 = 0x40000000;
    static constexpr std::uint32_t RC_FLAG1 = 0x80000000;

    ZmRC();
    ZmRC(const ZmRC& other);
    ZmRC& operator=(const ZmRC& other);
    virtual ~ZmRC();

    int GetOrder() const { return m_nOrder; }

    // One size for both kinds.
    unsigned long GetRowHeight() const { return m_nSize; }
    unsigned long GetColWidth() const { return m_nSize; }
    void SetRowHeight(unsigned long size) { m_nSize = static_cast<std::uint32_t>(size); }
    void SetColWidth(unsigned long size) { m_nSize = static_cast<std::uint32_t>(size); }

    // The masked bits (non-zero when any is set).
    std::uint32_t GetAttribute(std::uint32_t mask) const { return m_nAttributes & mask; }
    void SetAttribute(std::uint32_t mask, bool on);
    std::uint32_t GetAttributes() const { return m_nAttributes; }

    std::uint32_t IsHide() const { return GetAttribute(RC_HIDE); }
    std::uint32_t IsSplitPage() const { return GetAttribute(RC_SPLIT_PAGE); }
    std::uint32_t IsJoinPage() const { return GetAttribute(RC_JOIN_PAGE); }
    std::uint32_t IsEmpty() const { return GetAttribute(RC_EMPTY); }
    void SetHide(bool on) { SetAttribute(RC_HIDE, on); }
    void SetSplitPage(bool on) { SetAttribute(RC_SPLIT_PAGE, on); }
    void SetJoinPage(bool on) { SetAttribute(RC_JOIN_PAGE, on); }
    // 1 for a float template row that is not empty.
    int IsFloatTempl() const { return GetAttribute(RC_FLOAT_TEMPL) && !IsEmpty() ? 1 : 0; }

    // The header text. kind 0 (rows): the number, "~5" for a float template;
    // kind 1 (columns): the letters ("A", "AA"), followed by "(n)" when
    // withNumber is true. Empty for an empty descriptor and any other kind.
    virtual std::string GetLabel(int kind, bool withNumber) const;

protected:
    void SetOrder(int order) { m_nOrder = order; }
    void SetEmpty(bool on) { SetAttribute(RC_EMPTY, on); }

private:
    friend class ZmRCArray;

    int m_nOrder = 0;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nAttributes = 0;
};
