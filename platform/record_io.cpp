// Fixed text fields of records: read up to the first zero, stored cut on character boundaries.
#include "platform/record_io.h"

#include "platform/text.h"

namespace plat {

std::string FieldText(const char* field, size_t size) {
    const char* end = static_cast<const char*>(std::memchr(field, 0, size));
    return std::string(field, end ? size_t(end - field) : size);
}

void SetFieldText(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    const size_t n = GbkCutLength(text, size - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

void TerminateField(char* field, size_t size) {
    if (size == 0 || std::memchr(field, 0, size) != nullptr) return;
    const size_t n = GbkCutLength(std::string_view(field, size), size - 1);
    std::memset(field + n, 0, size - n);
}

}  // namespace plat
