// A fresh folder per test, removed afterwards, with helpers to read and write its files
// natively (bypassing the code under test). ctest runs tests as parallel processes, so every
// test needs a folder of its own.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/fs.h"

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qsjp_test_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_native = tmpl;
        m_dir = m_native + "/";
    }
    void TearDown() override {
        if (m_programDirSet) {
            ::unsetenv("QSJP_PROGRAM_DIR");
            plat::ResetProgramDir();
        }
        std::string cmd = "rm -rf '" + m_native + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // Points the program folder at this folder.
    void UseAsProgramDir() {
        ::setenv("QSJP_PROGRAM_DIR", m_native.c_str(), 1);
        plat::ResetProgramDir();
        m_programDirSet = true;
    }

    void WriteNative(const std::string& rel, const std::string& data) {
        FILE* f = std::fopen((m_native + "/" + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr) << rel;
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    std::string ReadNative(const std::string& rel) {
        std::string out;
        FILE* f = std::fopen((m_native + "/" + rel).c_str(), "rb");
        if (!f) return "<missing>";
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }
    std::string m_native;  // no trailing '/'
    std::string m_dir;     // with '/'
    bool m_programDirSet = false;
};

// A temporary program folder and a fake clock standing at 2016-12-26 09:05:03 local time, for
// code that writes dated files into the program folder.
class ProgramDirClockTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        UseAsProgramDir();
        m_clock.SetLocalTime(2016, 12, 26, 9, 5, 3);
        m_clock.Install();
    }
    void TearDown() override {
        m_clock.Uninstall();
        TempDirTest::TearDown();
    }
    plat::FakeClock m_clock;
};
