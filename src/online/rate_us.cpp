/*
 * Runs the rating panel as two separate movements. A tap stores targetRating and targetSpeed; a
 * coroutine walks rating_ towards the first, one star picture at a time, while Update spins the
 * tapped star by the second. Sending feedback is a timed sequence of overlay, dialog and field
 * clearing, with sending_ shared between it and OnDisable.
 */
#include "online/rate_us.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui_image.h"
#include "platform/ui_input_field.h"
#include "progression/plain_dialog.h"
#include "progression/plain_loading.h"
#include "shell/game_config.h"

namespace {
// Lands exactly on target once the remainder fits in maxDelta, so a large step cannot overshoot.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace

void RateUs::Start() {
    accountSettings.clear();
    AccountEmail account = AccountEmail::FromSettings(PlayConsoleAccount::PellardAccount);
    account.port = AccountEmail::kSubmissionPort;
    accountSettings.push_back(std::move(account));
    StartCoroutine(ResetStars());
}

// Numbers count from 1, so star 3 is stars[2]; a number outside the list gives null, which the
// callers check.
Image* RateUs::Star(int number) const {
    if (number < 1 || number > static_cast<int>(stars.size())) return nullptr;
    return stars[static_cast<size_t>(number - 1)].get();
}

void RateUs::SetStarPicture(int number, const std::string& picture) {
    if (Image* image = Star(number)) image->sprite = picture;
}

Routine RateUs::ResetStars() {
    for (;;) {
        // The star being left is emptied before rating_ moves off it: going from 5 to 3 empties
        // star 5, then star 4, and ends after two steps.
        if (rating_ >= 1 && targetRating < rating_) SetStarPicture(rating_, star);
        if (rating_ < targetRating)
            ++rating_;
        else if (rating_ > targetRating)
            --rating_;
        if (rating_ >= 1) SetStarPicture(rating_, star_filled);
        co_await WaitForSeconds{kStepSeconds};
        if (rating_ == targetRating) {
            co_await NextFrame{};
            co_return;
        }
    }
}

void RateUs::OnStarClick(int stars) {
    targetRating = stars;
    targetSpeed = rotationSpeed;
    // A sequence still running goes on beside the new one; both step the same rating.
    StartCoroutine(ResetStars());
    if (inputFeild) inputFeild->gameObject()->SetActive(stars < 4);
}

void RateUs::Update() {
    const float dt = Time::deltaTime();
    // With rotationSpeed at 1000, speed jumps from 0 to 500, climbs by 2000 a second until within
    // 1 of 1000, then targetSpeed drops to 0 and speed falls until below 500, where the star is
    // set upright.
    speed = MoveTowards(speed, targetSpeed, dt * rotationSpeed * 2.0f);
    if (targetSpeed > 0) {
        if (speed < kMinimumSpin)
            speed = kMinimumSpin;
        else if (speed > targetSpeed - 1.0f)
            targetSpeed = 0;
    }
    if (targetSpeed <= 0 && speed < kMinimumSpin) {
        if (targetRating >= 1)
            if (Image* s = Star(targetRating)) s->transform().SetLocalRotation(Quaternion::identity());
        speed = 0;
    }
    if (targetRating >= 1)
        if (Image* s = Star(targetRating)) {
            Transform& t = s->transform();
            t.SetLocalRotation(t.localRotation() * Quaternion::AngleAxis(-speed * dt, Vector3::forward()));
        }
}

void RateUs::RateThisGame() { Application::OpenURL(GameConfig::StoreListingAddress()); }

void RateUs::SendFeedback() { StartCoroutine(FakeLoading()); }

Routine RateUs::FakeLoading() {
    PlainLoading* loading = PlainLoading::Create();
    // Kept in a member so that OnDisable can hide the overlay if the panel goes during the wait.
    sending_ = loading;
    loading->Show(kSendingText);
    co_await WaitForSeconds{kSendingSeconds};
    loading->Hide();
    sending_.reset();
    PlainDialog::ShowMessage(kSentText, WeakCall(this, &RateUs::ClearFeedback));
}

void RateUs::OnDisable() {
    if (PlainLoading* loading = sending_.get()) loading->Hide();
    sending_.reset();
}

void RateUs::ClearFeedback() {
    Log::Info("Done");
    if (inputFeild) inputFeild->SetText("");
}
