#include "charts/model/ChartText.h"

namespace ZelkorChart {

namespace {

// The length of the UTF-8 sequence at i, 0 when it is not one (overlong
// forms, surrogates, code points above U+10FFFF and kept bytes included).
std::size_t TextSequence(const std::string& s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF)  // surrogates, the kept bytes among them
        return 0;
    return n;
}

}  // namespace

std::optional<std::string> KitText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = TextSequence(text, i);
        if (n == 0)
            return std::nullopt;
        i += n;
    }
    return text;
}

LabelArray::LabelArray(const std::vector<std::string>& labels)
{
    m_texts.reserve(labels.size());
    for (const std::string& label : labels)
        m_texts.push_back(KitText(label));
    for (const auto& text : m_texts)
        m_pointers.push_back(KitPtr(text));
}

}  // namespace ZelkorChart
