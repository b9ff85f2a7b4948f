#pragma once
// Shared by the settings store tests: a private folder per test and a log that is read, not printed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "platform/store.h"
#include "support/temp_folder.h"

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override { Log::SetEchoToStderr(true); }

    std::unique_ptr<SettingsStore> Reopen() { return SettingsStore::Open(folder.path()); }
    std::filesystem::path file() const { return folder / "settings.db"; }

    TempFolder folder;
    LogCapture log;
};
