// The version check against a real HTTP server on the loopback: answers, faults, retries in real
// time, survival across scenes.
#include "online/version_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "loopback_http_server.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/web.h"
#include "shell/game_config.h"
#include "common/scene_names.h"

namespace {
using namespace std::chrono_literals;

// The path without its query; the server counts requests and sets answers under this key.
constexpr const char* kEndpoint = "/get_version.php";
// Given to the backend as its limit on an answer's size. The fault test sends one byte more.
constexpr size_t kCap = 64 * 1024;

// `packed` is checked for failing texts too, since packing goes on with the parts that can be
// read.
struct PackCase {
    const char* text;
    int32_t packed;
    bool fails;
};

// The value so far is multiplied by ten and the next part added, so 1.10 gives 1 * 10 + 10 = 20,
// the same as 2.0. A part that cannot be read sets parsingFailed and takes no place: 1..2 gives
// 12, not 102. Spaces around a part and a sign before it are accepted, so +1.-2 gives 10 - 2 = 8.
// A result of exactly 2147483647 still fits; a step beyond it is refused and the value so far is
// kept.
TEST(VersionPacking, EveryPartIsOneDecimalPlace) {
    const PackCase cases[] = {
        {"1.2.3", 123, false},      {"2.0", 20, false},       {"1.10", 20, false},
        {"1.9", 19, false},         {"1.2.b", 12, true},      {"1.2.3\r\n", 123, false},
        {" 1 . 2 ", 12, false},     {"+1.-2", 8, false},      {"1..2", 12, true},
        {"", 0, true},              {".", 0, true},           {"1. 2x", 1, true},
        {"1 2.3", 3, true},         {"+-1.2", 2, true},       {"1.2.3.4", 1234, false},
        {"99999999999.1", 1, true},  // a part beyond 32 bits
        {"2147483647.5", 2147483647, true},  // the packed number would pass 32 bits
        {"214748364.7", 2147483647, false},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh manager for each text, so a failure flag set by one case cannot show up in the
        // next.
        Runtime rt;
        auto* vm = GameObject::Create("v")->AddComponent<VersionManager>();
        EXPECT_EQ(vm->PackVersion(c.text), c.packed);
        EXPECT_EQ(vm->parsingFailed, c.fails);
    }
}

class VersionCheckTest : public ::testing::Test {
protected:
    // One server serves the whole suite. Its request counts therefore run on from test to test,
    // and each test subtracts the count it started with.
    static void SetUpTestSuite() { server_ = new LoopbackHttpServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        Log::SetEchoToStderr(false);
        GameConfig::ResetToDefaults();
        GameConfig::ApplyIdentity();
        Application::SetVersion("1.2.3");
        UseServer(server_->Url(""));
        WebLimits limits;
        // Short, so that the test with a silent server gets its failure quickly.
        limits.stallTimeout = 300ms;
        limits.maxBodyBytes = kCap;
        backend_ = MakeCurlWebBackend(limits);
        Web::Install(backend_.get());
        VersionManager::ResetStatics();
        rt_ = std::make_unique<Runtime>();
        // Requests make progress only when the web service is run, and as a service of the runtime
        // it gets its turn with the frames.
        rt_->AddService(&Web::Service());
        baseline_ = server_->requests(kEndpoint);
    }
    void TearDown() override {
        // Comes first, so that an answer the server is still holding back is let go before the
        // client side is taken down.
        server_->ReleaseSilent();
        Time::SetTimeScale(1.0f);
        // The runtime goes while the backend is still installed. The backend itself is destroyed
        // later, with the fixture, when it is no longer installed.
        rt_.reset();
        VersionManager::ResetStatics();
        Web::Install(nullptr);
        unsetenv("CLEARROUND_VERSION_SERVER");
        Application::SetVersion(CR_VERSION);
        Log::SetEchoToStderr(true);
    }

    static void UseServer(const std::string& base) { setenv("CLEARROUND_VERSION_SERVER", base.c_str(), 1); }
    int requests() const { return server_->requests(kEndpoint) - baseline_; }

    VersionManager* Place() { return GameObject::Create("VersionManager")->AddComponent<VersionManager>(); }

    // Frames of `dt` (runtime clock) until `done` or `maxFrames`; the network gets a moment each frame.
    bool StepUntil(const std::function<bool()>& done, double dt = 0.05, int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            rt_->Frame(dt);
            // Game time and real time run apart here: a frame moves the clock by `dt` but takes
            // about a millisecond. With the defaults, 400 frames are 20 s on the runtime's clock
            // and roughly half a second for the network.
            std::this_thread::sleep_for(1ms);
        }
        // Asks once more, because the last frame may have brought the result.
        return done();
    }
    void StepSeconds(double seconds, double dt = 0.05) {
        // Measured in unscaled time, so it also works while the game is paused. The tiny
        // subtraction keeps rounding in the summed steps from adding one frame too many.
        const double end = rt_->clock().unscaledTime + seconds - 1e-9;
        while (rt_->clock().unscaledTime < end) {
            rt_->Frame(dt);
            std::this_thread::sleep_for(1ms);
        }
    }
    bool Logged(const std::string& line) const {
        for (const LogLine& l : log_.lines())
            if (l.text == line) return true;
        return false;
    }
    int CountStartingWith(const std::string& prefix) const {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line. The
        // comparison yields 0 or 1, which is added to the count.
        for (const LogLine& l : log_.lines()) n += l.text.rfind(prefix, 0) == 0;
        return n;
    }

    static LoopbackHttpServer* server_;
    std::unique_ptr<WebBackend> backend_;
    std::unique_ptr<Runtime> rt_;
    LogCapture log_;
    int baseline_ = 0;
};
LoopbackHttpServer* VersionCheckTest::server_ = nullptr;

// `fetched` and `reliable` differ for an answer such as 1.2.b: it is stored as received, but its
// parsing failed, so it does not announce an update.
struct AnswerCase {
    const char* installed;
    const char* body;
    int32_t online;
    bool fetched;
    bool reliable;
    bool update;
};

// Versions are compared as packed numbers, so an installed 1.2 (12) sees 1.2.0 (120) as an update.
// An answer as short as "9" is not taken as a version, but it still ends the check.
TEST_F(VersionCheckTest, AnAnswerIsPackedAndKeptWithoutFurtherRequests) {
    const AnswerCase cases[] = {
        {"1.2.3", "1.2.4", 124, true, true, true},
        {"1.2.3", "1.2.3\r\n", 123, true, true, false},
        {"1.2", "1.2.0", 120, true, true, true},
        {"1.9", "1.10", 20, true, true, true},
        {"1.2.3", "1.2.b", 12, true, false, false},
        {"1.2.3", "", 0, false, false, false},
        {"1.2.3", "9", 0, false, false, false},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " against '" + c.body + "'");
        // The wait below looks for an "Online Version: " line, and one left from the previous case
        // would end it at once.
        log_.Clear();
        Application::SetVersion(c.installed);
        server_->Set(kEndpoint, {200, c.body});
        const int before = requests();
        VersionManager* vm = Place();
        ASSERT_TRUE(StepUntil([&] { return CountStartingWith("Online Version: ") > 0; }));
        EXPECT_EQ(vm->onlineVersion, c.online);
        EXPECT_EQ(vm->onlineVersionFetched, c.fetched);
        EXPECT_EQ(vm->HasReliableInfo(), c.reliable);
        EXPECT_EQ(vm->UpdateAvailable(), c.update);
        EXPECT_EQ(vm->onlineVersionString, c.fetched ? c.body : "");
        EXPECT_TRUE(Logged("Installed Version: " + std::to_string(vm->installedVersion)));
        EXPECT_TRUE(Logged("Online Version: " + std::to_string(c.online)));
        // Long enough for two retry intervals of 3 s. The managers of earlier cases still exist,
        // so the count of 1 also shows that they have stopped asking.
        StepSeconds(7.0);
        EXPECT_EQ(requests() - before, 1) << "an answer, even a short one, ends the check";
        EXPECT_EQ(log_.Count(LogLevel::Error), 0);
    }
}

TEST_F(VersionCheckTest, TheRequestNamesThePackage) {
    server_->Set(kEndpoint, {200, "1.0"});
    Place();
    ASSERT_TRUE(StepUntil([&] { return requests() == 1; }));
    // Read from what the server received, so it covers the query as it was really sent, not just
    // the address the client built.
    EXPECT_EQ(server_->last(kEndpoint).get_param_value("package"), Application::identifier());
    EXPECT_EQ(VersionManager::VersionAddress(),
              server_->Url("/get_version.php?package=") + Application::identifier());
}

// Every kind of failure: an error line in the platform's words, then another attempt 3 s of real
// time later, while the game is paused; the installed value is the same after every attempt.
TEST_F(VersionCheckTest, FailuresAreRetriedEveryThreeRealSecondsEvenWhilePaused) {
    struct FaultCase {
        const char* name;
        std::function<void()> arrange;
        const char* errorFragment;
    };
    const FaultCase faults[] = {
        {"404", [] { server_->Set(kEndpoint, {404, "gone"}); }, "404 Not Found"},
        {"500", [] { server_->Set(kEndpoint, {500, "down"}); }, "500 Internal Server Error"},
        {"silent", [] { server_->Set(kEndpoint, {200, "", true}); }, "No answer"},
        {"over the cap", [] { server_->Set(kEndpoint, {200, std::string(kCap + 1, '1'), false, true}); }, "larger"},
        {"refused", [] { UseServer(LoopbackHttpServer::RefusingUrl("")); }, ""},
    };
    for (const FaultCase& f : faults) {
        SCOPED_TRACE(f.name);
        log_.Clear();
        f.arrange();
        // With the scale at 0 the game clock stands still, and only unscaled time can bring on the
        // next attempt.
        Time::SetTimeScale(0.0f);
        VersionManager* vm = Place();
        ASSERT_TRUE(StepUntil([&] { return log_.Count(LogLevel::Error) == 1; }));
        const double failedAt = rt_->clock().unscaledTime;
        EXPECT_EQ(CountStartingWith("ERROR: "), 1);
        EXPECT_NE(log_.lines().back().text.find(f.errorFragment), std::string::npos) << log_.lines().back().text;
        EXPECT_GT(log_.lines().back().text.size(), std::string("ERROR: ").size());
        const int32_t installed = vm->installedVersion;
        EXPECT_EQ(installed, 123);

        StepSeconds(2.9);
        // Each attempt logs the installed version, so the number of these lines is the number of
        // attempts.
        EXPECT_EQ(CountStartingWith("Installed Version: "), 1) << "no new attempt before 3 s";
        ASSERT_TRUE(StepUntil([&] { return log_.Count(LogLevel::Error) >= 3; }, 0.05, 3000));
        // Two full waits lie between the first and the third failure, so at least 6 s must have
        // passed on the unscaled clock.
        EXPECT_GE(rt_->clock().unscaledTime - failedAt, 2 * VersionManager::kRetrySeconds - 1e-6);
        EXPECT_EQ(CountStartingWith("Installed Version: "), 3);
        EXPECT_EQ(vm->installedVersion, installed);
        EXPECT_FALSE(vm->HasReliableInfo());
        EXPECT_FALSE(vm->UpdateAvailable());
        EXPECT_FALSE(vm->onlineVersionFetched);
        EXPECT_EQ(rt_->clock().time, 0.0) << "the game stayed paused";

        // The server comes back: the next attempt settles it.
        UseServer(server_->Url(""));
        server_->ReleaseSilent();
        server_->Set(kEndpoint, {200, "1.3.0"});
        ASSERT_TRUE(StepUntil([&] { return vm->onlineVersionFetched; }, 0.05, 3000));
        EXPECT_TRUE(vm->HasReliableInfo());
        EXPECT_TRUE(vm->UpdateAvailable());
        // The manager is destroyed and a frame run, so that its log lines and requests do not mix
        // with those of the next case.
        Object::Destroy(vm->gameObject());
        rt_->Frame(0.05);
        // Reset only after the last frame. A frame at normal scale would move the game clock, and
        // the next case expects it to be still at 0.
        Time::SetTimeScale(1.0f);
    }
}

TEST_F(VersionCheckTest, TheManagerSurvivesSceneChangesAndASecondOneTakesOver) {
    server_->Set(kEndpoint, {200, "", true});  // the first check waits on a silent server
    SceneManager::RegisterScene("WithVersion", [](Scene&) {
        GameObject::Create("VersionManager")->AddComponent<VersionManager>();
    });
    SceneManager::RegisterScene("Other", [](Scene&) { GameObject::Create("other"); });
    SceneManager::LoadSceneNow("WithVersion");
    rt_->Frame(0.05);
    VersionManager* first = VersionManager::Instance();
    ASSERT_NE(first, nullptr);
    // Unlike the raw pointer, the reference can tell whether the object is still alive, which is
    // the question after the scene change.
    Ref<VersionManager> firstRef(first);
    EXPECT_EQ(first->gameObject()->scene(), rt_->persistentScene());

    SceneManager::LoadSceneNow("Other");
    rt_->Frame(0.05);
    EXPECT_TRUE(firstRef) << "the version manager survives the scene change";

    server_->ReleaseSilent();
    // The held request and the later ones are separate: the first manager gets this answer from a
    // new attempt, the second from its own first one.
    server_->Set(kEndpoint, {200, "2.0.0"});
    SceneManager::LoadSceneNow("WithVersion");
    rt_->Frame(0.05);
    VersionManager* second = VersionManager::Instance();
    EXPECT_NE(second, first) << "the new instance takes over";
    // Taking over changes what Instance returns but does not stop the older manager, so both have
    // to reach an answer.
    ASSERT_TRUE(StepUntil([&] { return second->onlineVersionFetched && first->onlineVersionFetched; }));
    EXPECT_TRUE(firstRef);
    EXPECT_EQ(first->onlineVersion, 200) << "the first one finished its own check";
    EXPECT_EQ(second->onlineVersion, 200);
}

TEST_F(VersionCheckTest, InstanceMakesOneThatSurvivesWhenNoneIsPlaced) {
    server_->Set(kEndpoint, {200, "1.2.3"});
    VersionManager* vm = VersionManager::Instance();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->gameObject()->name(), "VersionManager");
    EXPECT_EQ(vm->gameObject()->scene(), rt_->persistentScene());
    // A second call returns the same object and does not create another.
    EXPECT_EQ(VersionManager::Instance(), vm);
    ASSERT_TRUE(StepUntil([&] { return vm->onlineVersionFetched; }));
    EXPECT_FALSE(vm->UpdateAvailable());
    EXPECT_TRUE(vm->HasReliableInfo());
}

TEST_F(VersionCheckTest, OfflineEveryAttemptFailsAtOnceAndNothingIsAsked) {
    server_->Set(kEndpoint, {200, "1.2.4"});
    Web::SetOffline(true);
    Place();
    // Attempts fall at about 0, 3 and 6 s, which gives the three errors below; the fourth would be
    // due at 9 s. The server has a good answer ready, so a count of 0 means no request got to it.
    StepSeconds(6.5);
    Web::SetOffline(false);
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(CountStartingWith("ERROR: "), 3);
}

// A ride's frames are left alone: the attempt due during it comes within 3 s after it, and the
// server's answer then settles the check.
TEST_F(VersionCheckTest, NoAttemptIsMadeWhileARideIsUnderWay) {
    server_->Set(kEndpoint, {404, "gone"});
    SceneManager::RegisterScene(scene_names::kPlay, [](Scene&) { GameObject::Create("course"); });
    SceneManager::RegisterScene("Menu", [](Scene&) { GameObject::Create("menu"); });
    VersionManager* vm = VersionManager::Instance();
    // The first attempt has to fail before the ride begins, so that a retry falls due during it.
    ASSERT_TRUE(StepUntil([&] { return log_.Count(LogLevel::Error) == 1; }));
    SceneManager::LoadSceneNow(scene_names::kPlay);
    // Three retries would fit into these 10 s.
    StepSeconds(10.0);
    EXPECT_EQ(requests(), 1) << "no attempt during the ride";
    EXPECT_EQ(log_.Count(LogLevel::Error), 1);

    server_->Set(kEndpoint, {200, "1.3.0"});
    SceneManager::LoadSceneNow("Menu");
    const double back = rt_->clock().unscaledTime;
    ASSERT_TRUE(StepUntil([&] { return vm->onlineVersionFetched; }, 0.05, 200));
    // The wait after the ride is at most one retry interval; the extra 0.2 s leaves a few frames
    // for the answer to arrive.
    EXPECT_LE(rt_->clock().unscaledTime - back, VersionManager::kRetrySeconds + 0.2);
    // The attempts missed during the ride are not made up for: one request before it and one
    // after.
    EXPECT_EQ(requests(), 2);
    EXPECT_TRUE(vm->UpdateAvailable());
}

}  // namespace
