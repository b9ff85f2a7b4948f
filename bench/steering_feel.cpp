// How far the horse turns for the steering keys, at each gear and with each steering method the
// keys drive (the first-run tilt, where the keys stand in for tilting the phone, and the on-screen
// slider or buttons): the degrees one short tap (0.1 s) turns the horse, the degrees of the first
// half second of a hold, and the degrees a second once the hold has built up. The ride is level 1,
// the horse placed far from any fence so that the steering help stays out of it. Figures are read
// by people, never asserted.
#include <cmath>
#include <cstdio>

#include "bench_game.h"
#include "common/stored_keys.h"
#include "levelplay/game_manager.h"
#include "platform/horse.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/ui_button.h"
#include "common/stored_keys.h"
#include "riding/steering_joystick.h"
#include "shell/scene_loader.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

float Yaw(const Transform& t) {
    const Vector3 f = t.forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

struct Feel {
    float tap = 0, halfSecond = 0, perSecond = 0;
};

class Ride {
public:
    explicit Ride(bool tilt) : game_("steering_feel", [tilt](GameSetup&) {
        Store::SetInt(StoredKeys::kTutorial, 1);
        Store::DeleteKey(StoredKeys::kUseButtons);
        if (tilt) Store::SetInt(StoredKeys::kUseAccelerometer, 1);
        else Store::DeleteKey(StoredKeys::kUseAccelerometer);
        Store::Save();
    }) {}

    bool Enter() {
        if (!game_.ok()) return false;
        GameManager::ChapterNo = 1;
        GameManager::LevelNo = 1;
        SceneLoader::LoadScene("PlayScene");
        for (int i = 0; i < 240 && SceneManager::activeSceneName() != "PlayScene"; ++i) Frames(1);
        Frames(3);
        GameObject* start = SceneManager::activeScene()->Find("StartButton");
        if (!start || !GameManager::instance || !GameManager::instance->rider) return false;
        start->GetComponent<Button>()->onClick.Invoke();
        Frames(2);
        return true;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->Frame(kFrame);
    }

    Feel Measure(int gear) {
        Feel f;
        Transform& horse = GameManager::instance->rider->transform();
        auto* legs = GameManager::instance->rider->GetComponent<Locomotion>();
        auto place = [&] {
            // In open ground past the ring's middle, heading away from every fence of level 1.
            horse.SetPosition({18, 0, 12});
            horse.SetRotation(Quaternion::Euler(0, 90, 0));
            legs->SetGear(gear, true);
            Frames(30);
        };
        InputSystem* input = InputSystem::current();
        place();
        float before = Yaw(horse);
        input->QueueKeyDown(KeyCode::D);
        Frames(6);
        input->QueueKeyUp(KeyCode::D);
        Frames(60);
        f.tap = Mathf::DeltaAngle(before, Yaw(horse));
        place();
        before = Yaw(horse);
        input->QueueKeyDown(KeyCode::D);
        Frames(30);
        const float half = Yaw(horse);
        f.halfSecond = Mathf::DeltaAngle(before, half);
        Frames(30);
        const float one = Yaw(horse);
        Frames(30);
        f.perSecond = 2.0f * Mathf::DeltaAngle(one, Yaw(horse));
        input->QueueKeyUp(KeyCode::D);
        Frames(60);
        return f;
    }

private:
    bench::Game game_;
};
}  // namespace

int main() {
    std::printf("Steering keys, degrees the horse turns: one tap of 0.1 s / the first 0.5 s of a hold / a second once built up\n");
    std::printf("%-8s %-28s %-28s\n", "gear", "tilt (keys stand in)", "slider or buttons");
    Feel table[2][5];
    for (int method = 0; method < 2; ++method) {
        Ride ride(method == 0);
        if (!ride.Enter()) {
            std::fprintf(stderr, "bench_steering_feel: could not enter the ride\n");
            return 1;
        }
        for (int gear = 1; gear <= 4; ++gear) table[method][gear] = ride.Measure(gear);
    }
    for (int gear = 1; gear <= 4; ++gear) {
        char a[64], b[64];
        const Feel& t = table[0][gear];
        const Feel& s = table[1][gear];
        std::snprintf(a, sizeof a, "%5.1f / %5.1f / %5.1f", t.tap, t.halfSecond, t.perSecond);
        std::snprintf(b, sizeof b, "%5.1f / %5.1f / %5.1f", s.tap, s.halfSecond, s.perSecond);
        std::printf("%-8d %-28s %-28s\n", gear, a, b);
    }
    return 0;
}
