// A request body built by hand for comparing with what a peer received: zeros with words and
// texts put at their offsets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/record_io.h"

class Expected {
public:
    explicit Expected(size_t size) : m_bytes(size, 0) {}
    Expected& Word(size_t at, int32_t v) {
        plat::SetLeI32(m_bytes.data() + at, v);
        return *this;
    }
    Expected& Text(size_t at, const std::string& text) {
        std::memcpy(m_bytes.data() + at, text.data(), text.size());
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
