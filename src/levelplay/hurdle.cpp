#include "levelplay/hurdle.h"

#include "levelplay/game_manager.h"
#include "levelplay/navigation_guide.h"
#include "shell/audio_manager.h"

void Hurdle::OnTriggerEnter(Collider& /*other*/) {
    if (hurdleDone) return;
    // Only the guide's current target counts; what entered is not examined.
    NavigationGuide* guide = NavigationGuide::Instance;
    if (!guide || guide->currentHurdle != gameObject()) return;

    hurdleDone = true;
    hurdleCleared = !hadCollisions;
    // Contacts in the next half second still count: a bar falls a moment after it is hit.
    Invoke(&Hurdle::CheckState, 0.5f);
    if (GameManager* game = GameManager::instance) game->RecordJump(*this);

    if (nextHurdle) {
        guide->currentHurdle = nextHurdle->gameObject();
        if (nextHurdle->powerUp) nextHurdle->powerUp->SetActive(true);
    }
    // A pick-up that was taken on the approach is gone already.
    if (powerUp) powerUp->SetActive(false);
}

void Hurdle::OnCollisionEnter(const Collision& /*contact*/) { hadCollisions = true; }

void Hurdle::CheckState() {
    AudioManager* audio = AudioManager::Instance();
    GameManager* game = GameManager::instance;
    judged_ = true;
    game->sheet.Judged(number, hadCollisions);
    if (hadCollisions) {
        if (audio) audio->PlayOhNoSound();
        ++game->penalties;
        // The object and its bars stay; only the judging goes, so later contacts have no effect.
        Object::Destroy(this);
    } else {
        if (audio) audio->PlayClapSound();
    }
    ++game->hurdlesCrossed;
    if (isFinal) game->SetLevelComplete();
}
