// Typed reads of text values and comma splitting.
#include "engine/variant.h"

namespace {

// Cuts text at commas and reads values as numbers. Both split functions share one loop and differ
// just in what they append, and the pieces are copied into strings, so the lists do not depend on
// the source text.
template <typename Add>
void ForEachPiece(std::string_view text, Add add) {
    if (text.empty()) return;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
        add(text.substr(start, comma - start));
    if (start < text.size()) add(text.substr(start));
}

}  // namespace

int TextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        n = n * 10u + uint32_t(text[i++] - '0');
    // Unsigned arithmetic makes the wrap well defined: "4294967297" reads as 1, and negation is
    // done before the conversion.
    return int(negative ? 0u - n : n);
}

int Variant::GetInt() const {
    return TextToInt(m_text);
}

int Variant::GetBool() const {
    // Other spellings fall through to the number, so "true" gives 0 and "2" gives 2.
    if (m_text == "TRUE") return 1;
    if (m_text == "FALSE") return 0;
    return TextToInt(m_text);
}

int SplitText(std::string_view text, std::vector<std::string>& list) {
    ForEachPiece(text, [&](std::string_view piece) { list.emplace_back(piece); });
    return int(list.size());
}

int SplitVariants(std::string_view text, std::vector<Variant>& list) {
    ForEachPiece(text, [&](std::string_view piece) {
        list.emplace_back(std::string(piece), Variant::kSplitType);
    });
    return int(list.size());
}
