// The hall channel's cipher: the key from keys.ini, whole blocks only, and the standard's
// AES-128 vector so that an independent hall with the same key reads what we write.
#include "framework/hall_crypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../temp_dir.h"

namespace {

class HallCryptTest : public TempDirTest {
protected:
    void UseKey(const std::string& key) {
        WriteNative("keys.ini", "[Hall]\nKey=" + key + "\n");
        LoadHallKey(m_dir + "keys.ini");
    }
    void TearDown() override {
        LoadHallKey(m_dir + "none.ini");
        TempDirTest::TearDown();
    }
};

TEST_F(HallCryptTest, EncryptsWholeBlocksWithTheKeyOfTheSettings) {
    UseKey("000102030405060708090A0B0C0D0E0F");
    ASSERT_TRUE(HasHallKey());
    // FIPS-197 C.1, twice: ECB gives equal blocks for equal blocks.
    const uint8_t block[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const uint8_t want[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                              0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    std::vector<uint8_t> plain(block, block + 16), cipher(32, 0), back(32, 0);
    plain.insert(plain.end(), block, block + 16);
    ASSERT_EQ(EncryptHallData(32, plain.data(), cipher.data()), 1);
    EXPECT_EQ(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 16),
              std::vector<uint8_t>(want, want + 16));
    EXPECT_EQ(std::vector<uint8_t>(cipher.begin() + 16, cipher.end()),
              std::vector<uint8_t>(want, want + 16));
    ASSERT_EQ(DecryptHallData(32, back.data(), cipher.data()), 1);
    EXPECT_EQ(back, plain);

    // In place works too.
    ASSERT_EQ(EncryptHallData(32, back.data(), back.data()), 1);
    EXPECT_EQ(back, cipher);
}

TEST_F(HallCryptTest, RefusesPartialBlocksAndAMissingKey) {
    UseKey("000102030405060708090a0b0c0d0e0f");
    std::vector<uint8_t> in(32, 1), out(32, 9);
    for (uint32_t n : {1u, 15u, 17u, 31u}) {
        EXPECT_EQ(EncryptHallData(n, in.data(), out.data()), 0) << n;
        EXPECT_EQ(DecryptHallData(n, out.data(), in.data()), 0) << n;
    }
    EXPECT_EQ(out, std::vector<uint8_t>(32, 9));
    EXPECT_EQ(EncryptHallData(16, nullptr, out.data()), 0);

    // A key that is not 32 hex digits is no key: nothing goes out in the clear.
    for (const char* bad :
         {"000102030405060708090a0b0c0d0e0", "zz0102030405060708090a0b0c0d0e0f", ""}) {
        UseKey(bad);
        EXPECT_FALSE(HasHallKey()) << bad;
        EXPECT_EQ(EncryptHallData(16, in.data(), out.data()), 0) << bad;
    }
    EXPECT_EQ(out, std::vector<uint8_t>(32, 9));
    EXPECT_EQ(HallPaddedLength(2548), 2560u);
    EXPECT_EQ(HallPaddedLength(544), 544u);
}

}  // namespace
