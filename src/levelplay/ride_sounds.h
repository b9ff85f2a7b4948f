#pragma once
#include <memory>

#include "platform/audio.h"
#include "platform/objects.h"

class Locomotion;

// The ride's own sounds, beside the audio manager's: hoofbeats that follow the ridden horse's gait
// (none while it stands or is in the air, a thud when it lands), a quiet loop of the chapter's
// surroundings, and a short sting when the result panel shows, rising for a finished round and
// falling for a failed one. All of it goes through the effects group.
class RideSounds : public Component {
public:
    std::shared_ptr<AudioClip> hoofbeat;
    std::shared_ptr<AudioClip> meadowAmbience;  // chapters 1 and 3
    std::shared_ptr<AudioClip> arenaAmbience;   // chapter 2
    std::shared_ptr<AudioClip> winSting;
    std::shared_ptr<AudioClip> loseSting;
    float ambienceVolume = 0.35f;

    // Footfalls in a stride, by gear: four at the walk, two at the trot, three at the canter, four
    // at the gallop.
    static int BeatsPerStride(int gear);

    void Start() override;
    void Update() override;

private:
    std::shared_ptr<AudioSource> hooves = std::make_shared<AudioSource>();
    std::shared_ptr<AudioSource> ambience = std::make_shared<AudioSource>();
    Ref<Locomotion> legs;
    float lastPhase = 0;
    bool wasAirborne = false;
    bool stingPlayed = false;
};
