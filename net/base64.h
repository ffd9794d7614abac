// Base64 with the standard alphabet and '=' padding: the HTTP proxy's Basic credentials.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CBase64 {
public:
    CBase64();
    virtual void InitDecodeTable();
    virtual ~CBase64();

    // Decode groups of four characters, skipping tab, line feed, carriage return and space.
    // '=' as a group's first or second character ends the data; as the third it keeps one byte
    // of the group, as the fourth two. 1 when the data ended with '=', 0 when the input ran out at
    // a group boundary (the bytes decoded stay in out). A character outside the alphabet, or input
    // that ends inside a group, empties out and answers 0.
    virtual int DecodeString(const std::string& text, std::vector<uint8_t>& out);
    virtual int DecodeBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
    // Standard Base64 with '=' padding. EncodeString breaks the text with CR LF after every 72
    // characters when the input holds at least 54 bytes; EncodeBytes never breaks. Both answer 1.
    virtual int EncodeString(const std::vector<uint8_t>& in, std::string& out);
    virtual int EncodeBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

    static constexpr const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

private:
    int Decode(const uint8_t* p, size_t n, std::vector<uint8_t>& out);
    template <class Out>
    void Encode(const uint8_t* p, size_t n, bool breakLines, Out& out);

    static constexpr uint8_t kInvalid = 255;
    static constexpr uint8_t kSkip = 254;
    uint8_t m_decode[256];
};
