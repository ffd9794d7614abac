// A text value with typed reads, and the comma splitting that makes lists of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Variant {
public:
    static constexpr uint8_t kSplitType = 5;  // the type of values made by SplitVariants

    Variant() = default;
    explicit Variant(std::string text, uint8_t type = 0) : m_text(std::move(text)), m_type(type) {}

    std::string GetString() const { return m_text; }
    int GetInt() const;
    // 1 for "TRUE", 0 for "FALSE" (exactly, case included), else the text's number.
    int GetBool() const;
    uint8_t GetType() const { return m_type; }
    uint8_t GetFlag() const { return m_flag; }

private:
    std::string m_text;
    uint8_t m_type = 0;
    uint8_t m_flag = 0;
};

// atoi: leading blanks, a sign, the digits that follow; 0 without digits. Wraps like a 32-bit
// word instead of overflowing.
int TextToInt(std::string_view text);

// Appends the comma-separated pieces of text to list and answers the list's size afterwards.
// An empty text adds nothing; the piece after the last comma is added only when not empty, so
// "a,,b," adds "a", "" and "b".
int SplitText(std::string_view text, std::vector<std::string>& list);
int SplitVariants(std::string_view text, std::vector<Variant>& list);
