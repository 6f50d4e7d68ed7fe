#pragma once

// Texts on their way to the kit. The model holds UTF-8; a text that is no
// valid UTF-8, or holds bytes kept from invalid input (U+DC80-U+DCFF),
// reaches the kit as null and is drawn as nothing. Label lists go over whole,
// however long.

#include <optional>
#include <string>
#include <vector>

namespace ZelkorChart {

std::optional<std::string> KitText(const std::string& text);

inline const char* KitPtr(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Every label converted, as the kit's table of text pointers.
class LabelArray {
public:
    explicit LabelArray(const std::vector<std::string>& labels);
    LabelArray(const LabelArray&) = delete;
    LabelArray& operator=(const LabelArray&) = delete;
    const char* const* Data() const { return m_pointers.data(); }
    int Count() const { return static_cast<int>(m_pointers.size()); }

private:
    std::vector<std::optional<std::string>> m_texts;
    std::vector<const char*> m_pointers;
};

}  // namespace ZelkorChart
