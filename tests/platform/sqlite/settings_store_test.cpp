/*
 * Checks that the settings store brings keys, values and their kinds back exactly, that changes
 * reach the file only through Save, and that the data folder comes from the first usable source.
 * The usual pattern is to write through one store, let it close, then reopen the same folder, so
 * the second reading comes from disk. A test of redundant saves counts file operations through a
 * substitute VFS, whose state is shared and so is reset around its use. The Store facade is tested
 * both with a store installed and with its own memory. The folder tests change process-wide
 * environment variables and put them back.
 */
#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/sqlite/store_fault_vfs.h"
#include "platform/sqlite/store_test_support.h"

using namespace std::string_literals;

namespace {

class KeyRoundTrip : public StoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(KeyRoundTrip, KeyComesBackExactlyAfterReopen) {
    const std::string key = GetParam();
    {
        auto s = Reopen();
        s->SetInt(key, 4242);
        // Differs only in its last byte. If keys were cut at a NUL, "a\0b" and "a\0bx" would both
        // become "a", and this 7 would overwrite the 4242.
        s->SetInt(key + "x", 7);  // a neighbour that must not collide with it
        ASSERT_TRUE(s->Save());
    }
    auto s = Reopen();
    EXPECT_TRUE(s->HasKey(key));
    EXPECT_EQ(s->GetInt(key, -1), 4242);
    EXPECT_EQ(s->GetInt(key + "x", -1), 7);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The s suffix builds strings with their full length, so the NUL inside "a\0b" survives. The other
// awkward keys cover bytes that are not valid UTF-8, SQL text that must be treated as plain data,
// and a length of 2000.
INSTANTIATE_TEST_SUITE_P(Keys, KeyRoundTrip,
                         ::testing::Values(""s, "cash"s, "Rider3"s, "a\0b"s, "Reiter \xc3\xbc"s, "\xff\xfe not utf-8"s,
                                           "'; DROP TABLE settings; --"s, std::string(2000, 'k')));

// Compares bit patterns because == cannot do this job: a NaN is unequal to itself, and -0.0 equals
// 0.0.
TEST_F(StoreTest, ValuesKeepTheirExactBitsAndKindAcrossReopen) {
    const std::uint32_t floats[] = {
        0x7fc00001u,  // quiet NaN with a payload
        0xffc00000u,  // negative NaN
        0x7f800001u,  // signalling NaN
        0x80000000u,  // -0.0
        0x7f800000u, 0xff800000u,  // infinities
        0x00000001u,  // smallest denormal
        std::bit_cast<std::uint32_t>(FLT_MAX), std::bit_cast<std::uint32_t>(-80.f),
    };
    const int ints[] = {INT_MIN, INT_MAX, 0, -1, 1, 100000};
    {
        auto s = Reopen();
        // The bit pattern is part of the key, and the f and i prefixes keep the two kinds apart,
        // so no entry overwrites another.
        for (std::uint32_t bits : floats) s->SetFloat("f" + std::to_string(bits), std::bit_cast<float>(bits));
        for (int v : ints) s->SetInt("i" + std::to_string(v), v);
        ASSERT_TRUE(s->Save());
    }
    auto s = Reopen();
    for (std::uint32_t bits : floats) {
        const std::string key = "f" + std::to_string(bits);
        // The fallback 1.f is not among the stored values, so a lost key cannot pass for a kept
        // one.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s->GetFloat(key, 1.f)), bits) << key;
        EXPECT_EQ(s->GetInt(key, 99), 99) << key << " is a float, read as an int it is absent";
    }
    for (int v : ints) {
        const std::string key = "i" + std::to_string(v);
        EXPECT_EQ(s->GetInt(key, 99), v) << key;
        // A read of the wrong kind returns the caller's fallback and converts nothing, while
        // HasKey is true whatever the kind.
        EXPECT_EQ(s->GetFloat(key, 2.5f), 2.5f) << key << " is an int, read as a float it is absent";
        EXPECT_TRUE(s->HasKey(key));
    }
}

TEST_F(StoreTest, OnlySaveWritesAndItCarriesSetsAndDeletes) {
    {
        auto s = Reopen();
        s->SetInt("cash", 100);
        s->SetInt("Rider1", 1);
        ASSERT_TRUE(s->Save());
        // From here to the end of the block, changes are visible through this store but not in the
        // file; the next block finds cash at 100 and Rider1 still there.
        s->SetInt("cash", 300);
        s->DeleteKey("Rider1");
        s->SetInt("tutorial", 1);
        EXPECT_EQ(s->GetInt("cash", 0), 300);
        EXPECT_FALSE(s->HasKey("Rider1"));
    }  // closed without a save
    {
        auto s = Reopen();
        EXPECT_EQ(s->GetInt("cash", 0), 100);
        EXPECT_TRUE(s->HasKey("Rider1"));
        EXPECT_FALSE(s->HasKey("tutorial"));

        s->DeleteKey("Rider1");
        s->SetInt("cash", 300);
        s->DeleteKey("useButtons");  // never stored: nothing to do
        s->SetInt("useAccelerometer", 1);
        s->DeleteKey("useAccelerometer");  // set then deleted before the save: absent
        // The last operation on a key decides what Save writes: cash goes from 100 to 300, is
        // deleted, and ends at 350.
        s->DeleteKey("cash");
        s->SetInt("cash", 350);  // deleted then set again: present
        ASSERT_TRUE(s->Save());
        EXPECT_TRUE(s->Save()) << "nothing pending is a successful save";
    }
    auto s = Reopen();
    EXPECT_EQ(s->GetInt("cash", 0), 350);
    EXPECT_FALSE(s->HasKey("Rider1"));
    EXPECT_FALSE(s->HasKey("useAccelerometer"));
    EXPECT_FALSE(s->HasKey("useButtons"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Scenes write their settings again on every load; putting back what the file holds must not cost
// a transaction, while any real change still reaches the file.
TEST_F(StoreTest, ASaveOfWhatTheFileHoldsWritesNothing) {
    StoreFaultVfs& vfs = StoreFaultVfs::Get();
    // The VFS object is shared across the process, so counts or faults left by another test have
    // to be cleared first.
    vfs.Reset();
    {
        auto s = SettingsStore::Open(folder.path(), StoreFaultVfs::kName);
        s->SetInt("tutorial", 1);
        s->SetFloat("vol_music", -0.0f);
        s->SetInt("useAccelerometer", 1);
        ASSERT_TRUE(s->Save());
        // The count after a real save is the baseline; the redundant save below must leave it
        // exactly there.
        const int afterFirst = vfs.operations();
        EXPECT_GT(afterFirst, 0);

        s->SetInt("tutorial", 1);                            // the same value again
        s->DeleteKey("useAccelerometer");                    // deleted and set back
        s->SetInt("useAccelerometer", 1);
        s->DeleteKey("useButtons");                          // never stored
        ASSERT_TRUE(s->Save());
        EXPECT_EQ(vfs.operations(), afterFirst);
        EXPECT_FALSE(s->HasUnsavedChanges());

        // -0.0f and 0.0f compare equal as floats, so change detection has to look at the bits or
        // this update would be skipped.
        s->SetFloat("vol_music", 0.0f);  // another bit pattern is a change
        // Replaces the stored int 1 with the float 1.0, a change of kind even though the number is
        // the same.
        s->SetFloat("tutorial", 1.0f);   // so is another kind
        s->SetInt("useButtons", 1);
        s->DeleteKey("useButtons");      // set and deleted again: nothing for this key
        ASSERT_TRUE(s->Save());
        EXPECT_GT(vfs.operations(), afterFirst);
    }
    vfs.Reset();
    auto s = SettingsStore::Open(folder.path(), StoreFaultVfs::kName);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s->GetFloat("vol_music", 1.0f)), std::bit_cast<std::uint32_t>(0.0f));
    EXPECT_EQ(s->GetFloat("tutorial", 0.0f), 1.0f);
    EXPECT_EQ(s->GetInt("useAccelerometer", 0), 1);
    EXPECT_FALSE(s->HasKey("useButtons"));
    // Leaves the shared VFS clean for whichever test uses it next.
    vfs.Reset();
}

TEST_F(StoreTest, OpenCreatesMissingFolders) {
    const auto nested = folder / "a" / "b" / "clearround";
    {
        auto s = SettingsStore::Open(nested);
        EXPECT_EQ(s->path(), nested / "settings.db");
        s->SetFloat("vol_music", -12.5f);
        ASSERT_TRUE(s->Save());
    }
    // The temporary store lives until the end of the full expression, long enough for the read.
    EXPECT_EQ(SettingsStore::Open(nested)->GetFloat("vol_music", 0.f), -12.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(StoreTest, FacadeUsesTheInstalledStoreElseItsOwnMemory) {
    // The facade is global, so the test depends on nobody having left a store installed.
    ASSERT_EQ(Store::Installed(), nullptr);
    Store::SetInt("store-test-memory", 5);
    EXPECT_EQ(Store::GetInt("store-test-memory"), 5);
    EXPECT_TRUE(Store::Save());

    auto file = Reopen();
    // The facade gets a plain pointer and file keeps ownership, so the store has to be uninstalled
    // before file.reset() below.
    Store::Install(file.get());
    EXPECT_EQ(Store::Installed(), file.get());
    // Installing a store hides the facade's own memory and copies nothing from it; the value is
    // back once the store is uninstalled.
    EXPECT_FALSE(Store::HasKey("store-test-memory"));
    EXPECT_EQ(Store::GetInt("cash"), 0);
    EXPECT_EQ(Store::GetFloat("vol_sfx", -3.f), -3.f);
    Store::SetInt("cash", 1500);
    Store::SetFloat("vol_sfx", -20.f);
    Store::SetInt("useButtons", 1);
    Store::DeleteKey("useButtons");
    EXPECT_TRUE(Store::Save());
    Store::Install(nullptr);

    EXPECT_EQ(Store::GetInt("store-test-memory"), 5);
    EXPECT_FALSE(Store::HasKey("cash"));
    // That memory lasts as long as the process, so the entry is removed to keep it from other
    // tests.
    Store::DeleteKey("store-test-memory");
    file.reset();
    auto again = Reopen();
    EXPECT_EQ(again->GetInt("cash", 0), 1500);
    EXPECT_EQ(again->GetFloat("vol_sfx", 0.f), -20.f);
    EXPECT_FALSE(again->HasKey("useButtons"));
}

// ---- the data folder -----------------------------------------------------------------------------

struct FolderCase {
    const char* name;
    // Without a value the flag was not given at all, which is a separate case from a flag given
    // with empty text.
    std::optional<std::string> flag;
    const char* dataDir;  // nullptr: unset
    const char* xdg;
    const char* home;
    std::string expected;
};

class DataFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        // Only variables that are set are saved, as copies, because later setenv calls may
        // invalidate the pointers getenv returned.
        for (const char* n : kVars)
            if (const char* v = std::getenv(n)) saved_.emplace_back(n, v);
    }
    void TearDown() override {
        // All are cleared before the saved ones return, so a variable that was unset before the
        // test ends up unset again.
        for (const char* n : kVars) unsetenv(n);
        for (auto& [n, v] : saved_) setenv(n.c_str(), v.c_str(), 1);
    }
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kVars[] = {"CLEARROUND_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(DataFolder, PicksTheFirstSourceThatIsGiven) {
    const FolderCase& c = GetParam();
    Set("CLEARROUND_DATA_DIR", c.dataDir);
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(ResolveDataFolder(c.flag), std::filesystem::path(c.expected));
}

// Values run in order of precedence: flag, CLEARROUND_DATA_DIR, XDG_DATA_HOME, HOME. The first two
// name the folder itself, while the others are bases: /xdg becomes /xdg/clearround and /home/p
// becomes /home/p/.local/share/clearround. A relative XDG path is passed over in favour of HOME.
// The case names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sources, DataFolder,
    ::testing::Values(FolderCase{"FlagWins", "/flag", "/env", "/xdg", "/home/p", "/flag"},
                      FolderCase{"EmptyFlagIsNoFlag", "", "/env", "/xdg", "/home/p", "/env"},
                      FolderCase{"EnvBeforeXdg", std::nullopt, "/env", "/xdg", "/home/p", "/env"},
                      FolderCase{"EmptyEnvIsUnset", std::nullopt, "", "/xdg", "/home/p", "/xdg/clearround"},
                      FolderCase{"Xdg", std::nullopt, nullptr, "/xdg", "/home/p", "/xdg/clearround"},
                      FolderCase{"RelativeXdgIgnored", std::nullopt, nullptr, "rel/xdg", "/home/p",
                                 "/home/p/.local/share/clearround"},
                      FolderCase{"Home", std::nullopt, nullptr, nullptr, "/home/p", "/home/p/.local/share/clearround"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
