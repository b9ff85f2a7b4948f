#pragma once
// Shared by the settings store tests: a private folder per test and a log that is read, not printed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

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

// The bytes of an SQLite file made by `sql`, with nothing left in side files.
inline std::string SqliteBytes(const char* sql) {
    TempFolder t("cr-sqlite-bytes");
    const std::filesystem::path file = t / "x.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    return ReadFile(file);
}

// `healthy` with one bit flipped `offset` bytes past the first `pattern` on the page where `object`
// (a table or an index) keeps its rows: damage inside a value that leaves every page well formed.
inline std::string FlipOnPage(const std::string& healthy, const char* object, std::string_view pattern, size_t offset) {
    TempFolder t("cr-flip");
    const std::filesystem::path file = t / "x.db";
    WriteFile(file, healthy);
    int64_t root = 0, pageSize = 0;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = ?1",
                       -1, &q, nullptr);
    sqlite3_bind_text(q, 1, object, -1, SQLITE_STATIC);
    if (sqlite3_step(q) == SQLITE_ROW) {
        root = sqlite3_column_int64(q, 0);
        pageSize = sqlite3_column_int64(q, 1);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);

    const std::string_view page = std::string_view(healthy).substr(
        static_cast<size_t>(std::max<int64_t>(root - 1, 0) * pageSize), static_cast<size_t>(pageSize));
    const size_t at = page.find(pattern);
    if (root < 1 || at == std::string_view::npos) {
        ADD_FAILURE() << "no '" << pattern << "' on the page of " << object;
        return healthy;
    }
    std::string damaged = healthy;
    damaged[static_cast<size_t>(page.data() - healthy.data()) + at + offset] ^= 0x01;
    return damaged;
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
