#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"

class Camera;

// A track on the ground from in front of the horse to where the next fence's approach line is to
// be joined (`ApproachLine::Aim`), for the moments when the fence itself is out of the picture:
// after a fence the camera looks along the horse and often shows only grass. Dashes in a colour of
// their own (no pick-up, arrow or colour of the ring shares it) lie along a curve that leaves the
// horse along its heading and meets the line along it. The track fades in while the fence is out
// of the picture and out once it is in view; hidden once the ride has ended.
class GroundTrack : public Component {
public:
    // The dashes, each a flat shape as long as its local z and carrying a MeshRenderer; placed by
    // the scene, laid out here.
    std::vector<Ref<GameObject>> dashes;
    Color color{0.95f, 0.3f, 0.78f, 0.9f};
    float fadeSeconds = 0.4f;
    // Where the track begins, in front of the horse.
    static constexpr float kLead = 2.5f;
    // The closest the dashes lie; a longer track spreads them out.
    static constexpr float kSpacing = 1.6f;

    // A point of the curve that leaves `from` along `leave` and arrives at `to` along `arrive`,
    // for t from 0 to 1 (a cubic whose handles are 0.4 of the straight distance long).
    static Vector3 CurvePoint(Vector3 from, Vector3 leave, Vector3 to, Vector3 arrive, float t);
    // Whether a world point lies on the screen of the camera, in front of it, inside the edges.
    static bool InPicture(const Camera& camera, Vector3 point, int screenWidth, int screenHeight);

    // 0 hidden .. 1 fully shown.
    float shown() const { return shown_; }

    void LateUpdate() override;

private:
    void Lay(Vector3 from, Vector3 leave, Vector3 to, Vector3 arrive);
    void Show(int count);
    float shown_ = 0;
    float tinted_ = -1;
    int laid_ = -1;
};
