#pragma once
// The rating panel: five stars that fill or empty one at a time up to the one tapped, the tapped
// star spinning, a feedback field offered below four stars, a button to the store listing, and a
// "send" that only shows a waiting overlay and a confirmation: the written text goes nowhere.
#include <string>
#include <vector>

#include "online/account_email.h"
#include "online/play_console_account.h"
#include "platform/coroutine.h"
#include "platform/objects.h"

class Image;
class InputField;
class PlainLoading;

class RateUs : public Component {
public:
    static constexpr float kStepSeconds = 0.1f;
    static constexpr float kSendingSeconds = 2.0f;
    static constexpr float kMinimumSpin = 500.0f;  // degrees per second
    static constexpr const char* kSendingText = "Please wait while sending feedback";
    static constexpr const char* kSentText = "Feedback sent. Thanks for your patience.";

    PlayConsoleAccount playConsoleAccount = PlayConsoleAccount::PellardAccount;
    std::vector<AccountEmail> accountSettings;
    Ref<InputField> inputFeild;
    int targetRating = 3;
    std::string star_filled;  // picture of a filled star
    std::string star;         // picture of an empty star
    std::vector<Ref<Image>> stars;
    float rotationSpeed = 10;  // degrees per second
    float targetSpeed = 0;
    float speed = 0;

    // The star buttons, each with its number (from 1).
    void OnStarClick(int stars);
    void RateThisGame();
    // The send control: begins FakeLoading.
    void SendFeedback();
    Routine FakeLoading();

    int rating() const { return rating_; }

    void Start() override;
    void Update() override;
    // The sending sequence stops with the panel: its overlay goes with it, or it would lie over the
    // menu for good.
    void OnDisable() override;

private:
    Routine ResetStars();
    void SetStarPicture(int number, const std::string& picture);
    Image* Star(int number) const;
    void ClearFeedback();

    int rating_ = 0;
    Ref<PlainLoading> sending_;
};
