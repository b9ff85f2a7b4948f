#pragma once
// A runtime with a physics world, and small builders for the bodies the tests need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/runtime.h"

// Writes down every physics callback its object receives.
class Recorder : public Component {
public:
    std::vector<Collider*> triggers;
    std::vector<Collision> contacts;
    void OnTriggerEnter(Collider& other) override { triggers.push_back(&other); }
    void OnCollisionEnter(const Collision& c) override { contacts.push_back(c); }
};

class PhysicsFixture : public ::testing::Test {
protected:
    Runtime rt;
    PhysicsWorld world;

    PhysicsFixture() { rt.AddService(&world); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(0.02);
    }

    static BoxCollider* AddBox(GameObject* go, Vector3 size, bool trigger = false) {
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }

    static GameObject* StaticBox(const std::string& name, Vector3 at, Vector3 size, bool trigger = false,
                                 Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform().SetPosition(at);
        AddBox(go, size, trigger);
        return go;
    }

    // A kinematic box that the test moves by its transform.
    static GameObject* KinematicBox(const std::string& name, Vector3 at, Vector3 size) {
        GameObject* go = StaticBox(name, at, size);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        return go;
    }

    // A bar that floats until something touches it.
    static GameObject* RestingBar(const std::string& name, Vector3 at, Vector3 size, Transform* parent = nullptr) {
        GameObject* go = StaticBox(name, at, size, false, parent);
        go->AddComponent<Rigidbody>()->fallOnFirstContact = true;
        return go;
    }

    // Moves `go` by its transform from `from` to `to` in `steps` equal fixed steps.
    void Slide(GameObject* go, Vector3 from, Vector3 to, int steps) {
        for (int i = 1; i <= steps; ++i) {
            go->transform().SetPosition(Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            Steps(1);
        }
    }
};
