#pragma once
// The Android runtime as the game reaches it through the engine's bridge: classes by name, their
// static fields and static methods, new objects and their methods, and the host activity.
//
// On the desktop the bridge knows the few classes the game uses (android.content.Intent and the
// activity) and does what the phone would: a share chooser started on the activity hands its text
// to the installed share handler (the window copies it to the clipboard and says so); without a
// handler the text is logged. Every bridge call is recorded, in order, so tests can read the
// exact sequence a caller made.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class AndroidJavaObject;
using AndroidValue = std::variant<std::monostate, std::string, std::shared_ptr<AndroidJavaObject>>;

class AndroidJavaObject {
public:
    // A new object of the class, made with no arguments.
    explicit AndroidJavaObject(std::string className);
    ~AndroidJavaObject();
    AndroidJavaObject(const AndroidJavaObject&) = delete;
    AndroidJavaObject& operator=(const AndroidJavaObject&) = delete;

    const std::string& className() const { return className_; }
    int id() const { return id_; }
    // Calls an instance method; a method the bridge does not know logs an error and returns nothing.
    AndroidValue Call(std::string_view method, std::vector<AndroidValue> args = {});

    struct State;  // what the desktop bridge keeps of the object
    State& state() { return *state_; }

private:
    friend class AndroidJavaClass;
    friend struct AndroidBridgeAccess;
    struct Quiet {};
    AndroidJavaObject(std::string className, Quiet);
    std::string className_;
    int id_;
    std::unique_ptr<State> state_;
};

class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string className);
    const std::string& className() const { return className_; }
    AndroidValue GetStatic(std::string_view field) const;
    AndroidValue CallStatic(std::string_view method, std::vector<AndroidValue> args = {}) const;

private:
    std::string className_;
};

// One recorded bridge call. `target` is the class name, or "<class>#<id>" for a call on an object;
// object arguments read as "<class>#<id>" too ("new" and "activity" name the object they give).
struct AndroidCall {
    std::string kind;  // "class", "new", "getStatic", "callStatic", "call", "activity"
    std::string target;
    std::string member;
    std::vector<std::string> args;
    bool operator==(const AndroidCall&) const = default;
};

namespace AndroidBridge {
// The activity that runs the game.
std::shared_ptr<AndroidJavaObject> CurrentActivity();

// What a started share chooser hands over: the subject, the text and the chooser's title.
using ShareHandler = std::function<void(const std::string& subject, const std::string& text, const std::string& title)>;
void SetShareHandler(ShareHandler handler);

const std::vector<AndroidCall>& calls();
void ClearCalls();
// "<class>#<id>" for an object, the text itself for a text, "null" for nothing.
std::string Describe(const AndroidValue& value);
}  // namespace AndroidBridge
