#include "levelplay/hurdle_pipe.h"

#include "levelplay/hurdle.h"
#include "levelplay/ride_recorder.h"

void HurdlePipe::FindHurdle() {
    Transform* parent = transform().parent();
    hurdle = parent ? parent->gameObject()->GetComponent<Hurdle>() : nullptr;
}

void HurdlePipe::Start() { FindHurdle(); }

void HurdlePipe::OnCollisionEnter(const Collision& /*contact*/) {
    // Physics runs before the first frame's start step, so a bar can be hit before Start. A hurdle
    // judged knocked has removed its component and is not found again.
    if (!hurdle) FindHurdle();
    if (hurdle) hurdle->hadCollisions = true;
    // The bar falls from this contact on: the round's recording notes which bar and when.
    if (RideRecorder* recorder = RideRecorder::instance) recorder->BarFell(gameObject());
    // Each bar reports once.
    Object::Destroy(this);
}
