// The rating panel: stars stepping, the spin, the feedback field, the store link, the fake send,
// and the mail account's settings.
#include "online/rate_us.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "online/account_email.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_image.h"
#include "platform/ui_input_field.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"
#include "platform/web.h"
#include "progression/plain_dialog.h"
#include "progression/plain_loading.h"
#include "scenes/home/rating_panel.h"
#include "scenes/scene_builders.h"
#include "shell/game_config.h"

namespace fs = std::filesystem;

namespace {

// The panel's texts as the game's design writes them: a changed text in the code fails here.
constexpr const char* kSending = "Please wait while sending feedback";
constexpr const char* kSent = "Feedback sent. Thanks for your patience.";

// Counts every web request that reaches a backend.
class CountingWeb : public WebBackend {
public:
    // The tests read this counter to show that the panel asks the network for nothing, so its
    // expected value after a send is 0.
    int started = 0;
    std::string lastUrl, lastBody;
    void Start(WebRequest& r) override {
        ++started;
        lastUrl = r.url();
        lastBody = r.requestBody();
        // The request fails inside Start itself. Nothing is left pending, which is why Cancel and
        // Poll can stay empty.
        r.Finish(WebRequest::Result::ConnectionError, 0, "test", {});
    }
    void Cancel(WebRequest&) override {}
    void Poll() override {}
};

// Loads the rating panel into a scene of its own and drives it frame by frame. `rate` and `field`
// point at objects of that scene, so they hold good only while it stays loaded.
class RateUsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        GameConfig::ResetToDefaults();
        GameConfig::ApplyIdentity();
        // Together with the next line this keeps mail settings of the machine running the tests
        // out of the panel: no settings file is named, and the user's configuration directory is
        // one that does not exist.
        unsetenv("CLEARROUND_FEEDBACK_SETTINGS");
        setenv("XDG_CONFIG_HOME", "/nonexistent-clearround-config", 1);
        Web::Install(&web);
        // SendFeedback puts up the loading overlay and then the dialog, and both are looked up as
        // templates, so they are registered before a test can send.
        Templates::Register(scene_names::kPlainDialogTemplate, BuildPlainDialogTemplate);
        Templates::Register(scene_names::kPlainLoadingTemplate, BuildPlainLoadingTemplate);
        // The builder runs inside LoadSceneNow, not here. It fills `panel`, so the pointers below
        // may be taken only after the scene has been loaded.
        SceneManager::RegisterScene("Rating", [this](Scene&) {
            panel = BuildRatingPanel(UiBuild::Canvas("Canvas"));
            panel.root->SetActive(true);
        });
        SceneManager::LoadSceneNow("Rating");
        rate = panel.rateUs;
        field = rate->inputFeild.get();
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the installed pointer is
        // withdrawn while `web` still exists.
        Web::Install(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        // The environment belongs to the whole process. Clearing it here, and not at the end of a
        // test, also covers a test that stopped early at a failed ASSERT.
        for (const char* v : {"CLEARROUND_FEEDBACK_EMAIL", "CLEARROUND_FEEDBACK_PASSWORD", "CLEARROUND_FEEDBACK_TARGET",
                              "CLEARROUND_FEEDBACK_SERVER"})
            unsetenv(v);
        Log::SetEchoToStderr(true);
    }

    // Five of these frames make up the tenth of a second between two star steps.
    static constexpr double kDt = 0.02;
    void Step(double seconds) {
        // Rounded, because a quotient such as 0.1 / 0.02 may come out just under 5 in floating
        // point, and cutting it off would lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) rt.Frame(kDt);
    }
    // Which stars are drawn filled, as "11100".
    std::string Stars() const {
        std::string s;
        for (const auto& star : rate->stars) s += star->sprite == rate->star_filled ? '1' : '0';
        return s;
    }
    // Stars are numbered from 1 here, as in OnStarClick, while the vector counts from 0.
    float Angle(int number) const {
        return rate->stars[static_cast<size_t>(number - 1)]->transform().localEulerAngles().z;
    }
    // A quaternion and its negative are the same rotation, so the sign of w is ignored. For a turn
    // by an angle a, w is cos(a / 2); the tolerance of 1e-5 lets through about half a degree.
    bool Upright(int number) const {
        const Quaternion q = rate->stars[static_cast<size_t>(number - 1)]->transform().localRotation();
        return std::abs(std::abs(q.w) - 1.0f) < 1e-5f;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    Runtime rt;
    CountingWeb web;
    LogCapture log;
    RatingPanel panel;
    RateUs* rate = nullptr;
    InputField* field = nullptr;
};

TEST_F(RateUsTest, TheFirstThreeStarsFillOneAfterAnotherAndTheFieldKeepsItsVisibility) {
    EXPECT_TRUE(field->gameObject()->activeSelf());
    rt.Frame(kDt);  // first frame: the first step at once
    EXPECT_EQ(Stars(), "10000");
    Step(0.1);
    EXPECT_EQ(Stars(), "11000");
    Step(0.1);
    EXPECT_EQ(Stars(), "11100");
    // Five more step times pass with no further star, so the filling stops at the rating of 3 and
    // does not run on to the end of the row.
    Step(0.5);
    EXPECT_EQ(Stars(), "11100");
    EXPECT_EQ(rate->rating(), 3);
    EXPECT_TRUE(field->gameObject()->activeSelf());
    ASSERT_EQ(rate->accountSettings.size(), 1u);
    EXPECT_EQ(rate->accountSettings[0].accountName, PlayConsoleAccount::PellardAccount);
    EXPECT_EQ(rate->accountSettings[0].port, 587);
}

TEST_F(RateUsTest, StarsStepOnePerTenthOfASecondUpAndDown) {
    rt.Frame(kDt);
    Step(0.5);
    ASSERT_EQ(Stars(), "11100");

    // A click makes its first step at once, without waiting for a frame: the fourth star is
    // already filled when the next lines look. The fifth follows 0.1 s later.
    rate->OnStarClick(5);
    EXPECT_FALSE(field->gameObject()->activeSelf()) << "no feedback field from four stars up";
    EXPECT_EQ(Stars(), "11110");
    Step(0.1);
    EXPECT_EQ(Stars(), "11111");
    Step(0.5);
    EXPECT_EQ(Stars(), "11111");

    // From five stars down to two takes three steps: 11110 at the click, 11100 after 0.1 s and
    // 11000 after 0.2 s. The field is back from the click on, before the stars have settled.
    rate->OnStarClick(2);
    EXPECT_TRUE(field->gameObject()->activeSelf());
    EXPECT_EQ(Stars(), "11110");
    Step(0.1);
    EXPECT_EQ(Stars(), "11100");
    Step(0.1);
    EXPECT_EQ(Stars(), "11000");
    Step(0.5);
    EXPECT_EQ(Stars(), "11000");
    EXPECT_EQ(rate->rating(), 2);
}

TEST_F(RateUsTest, TheFieldMakesRoomInTheBoxWhileShown) {
    rt.Frame(kDt);
    // The box is the parent of the stars. Its height is compared in both states, so the test does
    // not depend on the layout's actual numbers.
    auto* box = rate->stars[0]->transform().parent()->gameObject()->GetComponent<RectTransform>();
    const float grown = box->sizeDelta().y;
    rate->OnStarClick(5);
    const float shrunk = box->sizeDelta().y;
    // The box loses the field's own height plus a gap of 10; a field 100 high would take 110 off
    // it.
    EXPECT_FLOAT_EQ(grown - shrunk, field->GetComponent<RectTransform>()->size().y + 10);
    // Showing the field again must restore the exact first height. Otherwise the box would drift a
    // little with each change between low and high ratings.
    rate->OnStarClick(1);
    EXPECT_FLOAT_EQ(box->sizeDelta().y, grown);
}

// 500 is the speed at which a spin would end. Starting from 10, the speed is held at 500 and the
// target stays above zero, so the star goes on turning and is not set upright.
TEST_F(RateUsTest, BelowFiveHundredTheStarKeepsTurningAtFiveHundred) {
    rate->rotationSpeed = 10;  // the default
    rt.Frame(kDt);
    rate->OnStarClick(3);
    Step(0.2);
    for (int i = 0; i < 100; ++i) {
        rt.Frame(kDt);
        ASSERT_FLOAT_EQ(rate->speed, 500.0f) << "frame " << i;
        ASSERT_GT(rate->targetSpeed, 0.0f);
    }
    EXPECT_FALSE(Upright(3));
}

// Counterpart of the test above: a start well over 500 lets the spin slow down, reach the
// threshold and end, with both speeds at zero.
TEST_F(RateUsTest, AFastSpinWindsDownAndSnapsUpright) {
    rate->rotationSpeed = 1000;
    rt.Frame(kDt);
    rate->OnStarClick(3);
    rt.Frame(kDt);
    EXPECT_GE(rate->speed, 500.0f);
    EXPECT_FALSE(Upright(3));
    // Starts at one frame, since a frame has already run since the click.
    double spun = kDt;
    // The limit of 3 s ends the loop if the spin does not stop, so a failure shows up in the
    // checks below and not as a hang.
    while (rate->speed > 0 && spun < 3.0) {
        rt.Frame(kDt);
        spun += kDt;
    }
    EXPECT_EQ(rate->speed, 0.0f);
    EXPECT_EQ(rate->targetSpeed, 0.0f);
    EXPECT_TRUE(Upright(3));
    // The speed falls from 1000 to 500 at 1000 per second, which takes 0.5 s. The tolerance is
    // three frames.
    EXPECT_NEAR(spun, (1000.0 - 500.0) / 1000.0, 0.06);
    Step(0.5);
    EXPECT_TRUE(Upright(3));
}

TEST_F(RateUsTest, TappingAnotherStarMovesTheSpinAndTheOldStarKeepsItsAngle) {
    rate->rotationSpeed = 10;
    rt.Frame(kDt);
    rate->OnStarClick(2);
    Step(0.3);
    // Taken while star 2 is still turning. The click on star 4 leaves it at this tilt; it is
    // neither turned on nor set upright.
    const float angle = Angle(2);
    EXPECT_FALSE(Upright(2));
    rate->OnStarClick(4);
    Step(0.3);
    EXPECT_FLOAT_EQ(Angle(2), angle);
    EXPECT_FALSE(Upright(4));
}

TEST_F(RateUsTest, TheRateButtonOpensTheStoreListing) {
    rate->RateThisGame();
    ASSERT_FALSE(Application::openedUrls().empty());
    EXPECT_EQ(Application::openedUrls().back(), GameConfig::StoreListingAddress());
    // The address is also compared with its written-out form, because the check above would still
    // pass if GameConfig itself gave a wrong one.
    EXPECT_EQ(GameConfig::StoreListingAddress(),
              "https://play.google.com/store/apps/details?id=" + Application::identifier());
}

TEST_F(RateUsTest, SendingShowsTheWaitThenTheConfirmationAndTheTextGoesNowhere) {
    const std::string secret = "my private words 5f3a";
    rt.Frame(kDt);
    field->SetText(secret);
    // Used as a baseline, so addresses opened earlier do not disturb the comparison at the end.
    const size_t urlsBefore = Application::openedUrls().size();

    rate->SendFeedback();
    auto* loading = FindObjectOfType<PlainLoading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->displayLabel->text, kSending);
    EXPECT_EQ(loading->resizerLabel->text, kSending);
    // The overlay stays for 2 s. This stops just short of that, and the next step of 0.2 s goes
    // just past it, so the change from overlay to dialog is caught from both sides.
    Step(1.9);
    EXPECT_NE(FindObjectOfType<PlainLoading>(), nullptr);
    EXPECT_EQ(FindObjectOfType<PlainDialog>(), nullptr);
    Step(0.2);
    EXPECT_EQ(FindObjectOfType<PlainLoading>(), nullptr) << "hidden after 2 s";
    auto* dialog = FindObjectOfType<PlainDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->displayLabel->text, kSent);
    EXPECT_EQ(dialog->resizerLabel->text, kSent);
    EXPECT_EQ(field->text(), secret) << "the field keeps the text until the dialog is closed";

    // Closing the dialog is what lets the send finish; one frame later the field is empty and
    // "Done" is in the log.
    dialog->Okay();
    rt.Frame(kDt);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(log.Contains("Done"));

    // The ways out that the test can observe are checked one by one: the log, a web request and an
    // opened address.
    EXPECT_FALSE(log.Contains(secret));
    EXPECT_EQ(web.started, 0) << "nothing is sent";
    EXPECT_EQ(Application::openedUrls().size(), urlsBefore);
}

// Every text of the scene, hidden ones included: what the panel and its dialogs could show.
std::string EverythingOnScreen() {
    std::string all;
    for (GameObject* root : SceneManager::activeScene()->rootObjects()) {
        std::vector<Text*> texts;
        root->GetComponentsInChildren<Text>(texts, true);
        for (const Text* t : texts) all += t->text + "\n";
    }
    return all;
}

TEST_F(RateUsTest, TheMailAccountIsLoadedButNeverShownNorLogged) {
    const std::pair<const char*, const char*> values[] = {
        {"CLEARROUND_FEEDBACK_EMAIL", "sender-7q@mail.invalid"},
        {"CLEARROUND_FEEDBACK_PASSWORD", "pw-81zq-never-shown"},
        {"CLEARROUND_FEEDBACK_TARGET", "inbox-3k@mail.invalid"},
        {"CLEARROUND_FEEDBACK_SERVER", "smtp-5r.mail.invalid"},
    };
    // The scene is already loaded at this point, yet these values arrive: the account is read
    // during the first frame, so they must be set before it.
    for (const auto& [name, value] : values) setenv(name, value, 1);
    rt.Frame(kDt);
    ASSERT_EQ(rate->accountSettings.size(), 1u);
    EXPECT_EQ(rate->accountSettings[0].email, values[0].second);
    EXPECT_EQ(rate->accountSettings[0].password, values[1].second);
    EXPECT_EQ(rate->accountSettings[0].targetEmail, values[2].second);
    EXPECT_EQ(rate->accountSettings[0].serverAddress, values[3].second);

    // Collects the texts at three moments, and the search for the account's values runs over all
    // of them at the end.
    std::vector<std::string> seen;
    rate->OnStarClick(2);
    Step(0.5);
    field->SetText("the gates are too tight");
    rate->SendFeedback();
    Step(1.0);
    seen.push_back(EverythingOnScreen());  // the sending overlay
    Step(1.1);
    seen.push_back(EverythingOnScreen());  // the confirmation
    // Proves that the scan reaches the dialog. Without this, a scan that found no text would pass
    // the checks below.
    ASSERT_NE(seen.back().find(kSent), std::string::npos) << "the scan sees the dialog";
    FindObjectOfType<PlainDialog>()->Okay();
    rt.Frame(kDt);
    seen.push_back(EverythingOnScreen());
    for (const auto& [name, value] : values) {
        // Names the variable in a failure message, since the loop checks four values with the same
        // lines.
        SCOPED_TRACE(name);
        for (const std::string& screen : seen) EXPECT_EQ(screen.find(value), std::string::npos);
        EXPECT_FALSE(log.Contains(value));
    }
    EXPECT_EQ(web.started, 0);
}

// Tests AccountEmail::FromSettings by itself, without a runtime or a panel. The settings variable
// points at a file in a temporary directory, and each test decides whether that file exists.
class AccountEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("cr_mail_" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (const char* v : {"CLEARROUND_FEEDBACK_EMAIL", "CLEARROUND_FEEDBACK_PASSWORD", "CLEARROUND_FEEDBACK_TARGET",
                              "CLEARROUND_FEEDBACK_SERVER"})
            unsetenv(v);
        setenv("CLEARROUND_FEEDBACK_SETTINGS", (dir / "mail.json").c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"CLEARROUND_FEEDBACK_EMAIL", "CLEARROUND_FEEDBACK_PASSWORD", "CLEARROUND_FEEDBACK_TARGET",
                              "CLEARROUND_FEEDBACK_SERVER", "CLEARROUND_FEEDBACK_SETTINGS"})
            unsetenv(v);
        fs::remove_all(dir);
        Log::SetEchoToStderr(true);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read right after the call.
    void WriteSettings(const std::string& text) { std::ofstream(dir / "mail.json") << text; }
    fs::path dir;
    LogCapture log;
};

TEST_F(AccountEmailTest, ValuesComeFromTheSettingsFileAndTheEnvironmentWins) {
    WriteSettings(R"({"email":"from@x.test","password":"pw-file","targetEmail":"to@x.test","serverAddress":"smtp.x.test"})");
    // Only the password is set in both places, so it shows which source wins. The other three
    // values come from the file, and the port, which neither source gives, stays at 587.
    setenv("CLEARROUND_FEEDBACK_PASSWORD", "pw-env", 1);
    const AccountEmail a = AccountEmail::FromSettings(PlayConsoleAccount::PellardAccount);
    EXPECT_EQ(a.email, "from@x.test");
    EXPECT_EQ(a.password, "pw-env");
    EXPECT_EQ(a.targetEmail, "to@x.test");
    EXPECT_EQ(a.serverAddress, "smtp.x.test");
    EXPECT_EQ(a.port, 587);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AccountEmailTest, ADamagedFileIsNamedWithoutItsValues) {
    // The password has no quotes, which makes the file invalid JSON. An error message that quoted
    // the faulty text would put the password in the log.
    WriteSettings(R"({"email":"from@x.test","password":hunter2-secret})");
    const AccountEmail a = AccountEmail::FromSettings(PlayConsoleAccount::PellardAccount);
    EXPECT_EQ(a.password, "");
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains((dir / "mail.json").string()));
    EXPECT_FALSE(log.Contains("hunter2"));
    EXPECT_FALSE(log.Contains("from@x.test"));
}

// WriteSettings is not called, so the variable names a file that is missing. That counts as having
// no settings and logs nothing, unlike a damaged file, which logs one error.
TEST_F(AccountEmailTest, NoSettingsMeansEmptyValuesAndNoComplaint) {
    const AccountEmail a = AccountEmail::FromSettings(PlayConsoleAccount::PellardAccount);
    EXPECT_EQ(a.email, "");
    EXPECT_EQ(a.password, "");
    EXPECT_EQ(a.port, 587);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
