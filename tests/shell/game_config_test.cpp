// The shipped configuration file and what happens when it is missing or damaged.
#include "shell/game_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/device.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// CR_TEST_DATA takes precedence when set; an empty value counts as unset. Otherwise the data
// folder of the source tree named at build time is used.
fs::path DataFolder() {
    if (const char* env = std::getenv("CR_TEST_DATA"); env && *env) return env;
    return fs::path(CR_SOURCE_DIR) / "data";
}

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration is shared by the whole process, so it is reset before and after each
        // test; otherwise values loaded by one test would show up in the next.
        GameConfig::ResetToDefaults();
    }
    void TearDown() override {
        GameConfig::ResetToDefaults();
    }
    fs::path Write(const std::string& text) {
        fs::path p = dir / "config.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file. Binary mode keeps the bytes exactly as given.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Declared before `dir`, which takes its path from it.
    TempFolder temp_{"cr-config"};
    const fs::path dir = temp_.path();
};

TEST_F(GameConfigTest, ShippedFileLoadsEveryField) {
    std::string error;
    ASSERT_TRUE(GameConfig::Load(DataFolder() / GameConfig::kFileName, error)) << error;
    const auto& c = GameConfig::Get();
    EXPECT_EQ(c.productName, "Clear Round");
    EXPECT_EQ(c.packageIdentifier, "com.clearround.game");
    EXPECT_EQ(c.appStoreAddress, "https://play.google.com");
    EXPECT_EQ(c.leaderboardId.size(), 18u);
    EXPECT_FALSE(c.versionServerAddress.empty());
    EXPECT_FALSE(c.privacyPolicyAddress.empty());
    EXPECT_FALSE(c.developerStoreName.empty());

    // Loading alone fills the configuration; this call hands the product name and identifier on to
    // Application, where the next two lines read them.
    GameConfig::ApplyIdentity();
    EXPECT_EQ(Application::productName(), "Clear Round");
    EXPECT_EQ(Application::identifier(), "com.clearround.game");
    // The listing address is put together from the configured store address and the package
    // identifier, so a change to either one changes it.
    EXPECT_EQ(GameConfig::StoreListingAddress(), "https://play.google.com/store/apps/details?id=com.clearround.game");
}

struct DamageCase {
    // The whole content of the damaged file.
    const char* text;
    const char* mustName;  // besides the file
};
class GameConfigDamage : public GameConfigTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(GameConfigDamage, IsAClearErrorAndTheValuesInForceStay) {
    std::string error;
    // A good file is loaded first, so the test can see whether a failed load disturbs the values
    // already in force.
    ASSERT_TRUE(GameConfig::Load(DataFolder() / GameConfig::kFileName, error)) << error;
    // A copy, not a reference: a reference could follow the very change this test looks for.
    const GameConfigValues before = GameConfig::Get();

    const fs::path bad = Write(GetParam().text);
    EXPECT_FALSE(GameConfig::Load(bad, error));
    // The message has to name the file as well as the fault, so that whoever reads it knows which
    // file to mend.
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().mustName), std::string::npos) << error;
    // Some damaged files also hold valid fields, such as the product name "P". Finding the old
    // values here shows that a load is all or nothing: one bad field keeps the good ones out too.
    EXPECT_EQ(GameConfig::Get().leaderboardId, before.leaderboardId);
    EXPECT_EQ(GameConfig::Get().appStoreAddress, before.appStoreAddress);
    EXPECT_EQ(GameConfig::Get().productName, before.productName);
}

// The rows cover text cut short, an empty file, an array at the top, a missing field, a number
// where text belongs, an empty value, a number too large for a double, and nesting past the limit.
INSTANTIATE_TEST_SUITE_P(
    Files, GameConfigDamage,
    ::testing::Values(DamageCase{"{\"productName\": \"Clear Round\",", "JSON"}, DamageCase{"", "JSON"},
                      DamageCase{"[1, 2]", "object"},
                      DamageCase{R"({"appStoreAddress":"https://x","developerStoreName":"D",
                                     "privacyPolicyAddress":"https://p","versionServerAddress":"https://v",
                                     "productName":"P","packageIdentifier":"a.b"})",
                                 "leaderboardId"},
                      DamageCase{R"({"appStoreAddress":"https://x","developerStoreName":"D",
                                     "privacyPolicyAddress":"https://p","versionServerAddress":42,
                                     "leaderboardId":"CgkIxxxxxxxxxxxxxx",
                                     "productName":"P","packageIdentifier":"a.b"})",
                                 "versionServerAddress"},
                      DamageCase{R"({"appStoreAddress":"","developerStoreName":"D",
                                     "privacyPolicyAddress":"https://p","versionServerAddress":"https://v",
                                     "leaderboardId":"CgkIxxxxxxxxxxxxxx",
                                     "productName":"P","packageIdentifier":"a.b"})",
                                 "appStoreAddress"},
                      DamageCase{R"({"appStoreAddress": 1e999})", "appStoreAddress: the number is too large"},
                      DamageCase{"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
                                 "nested deeper"}));

TEST_F(GameConfigTest, MissingFileKeepsTheDefaults) {
    std::string error;
    const fs::path missing = dir / "nothing.json";
    EXPECT_FALSE(GameConfig::Load(missing, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    // SetUp has reset the configuration, so it is compared with a freshly constructed set of
    // values.
    EXPECT_EQ(GameConfig::Get().leaderboardId, GameConfigValues{}.leaderboardId);
    EXPECT_EQ(GameConfig::Get().productName, "Clear Round");
}

}  // namespace
