#pragma once
// The stable as the home scene shows it in 3D: a barn corner with straw, a saddle stand, the
// horses and riders of the stable data (all hidden; the panels show the selected ones), and the
// camera that frames them, which carries HomeCamera.
#include <vector>

#include "scenes/stable_data.h"

class GameObject;
class HomeCamera;

struct StableShowcase {
    HomeCamera* camera = nullptr;
    std::vector<GameObject*> horses;
    std::vector<GameObject*> riders;
};

StableShowcase BuildStableShowcase(const StableData& stable);
