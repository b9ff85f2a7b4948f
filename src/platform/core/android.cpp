// The desktop side of the Android bridge: just enough of android.content.Intent and of the
// activity for the share sheet, and a record of every call.
#include "platform/android.h"

#include <map>

#include "platform/log.h"

namespace {
constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kActivity = "android.app.Activity";
constexpr const char* kActionSend = "android.intent.action.SEND";
constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
constexpr const char* kExtraSubject = "android.intent.extra.SUBJECT";
constexpr const char* kExtraText = "android.intent.extra.TEXT";
constexpr const char* kExtraTitle = "android.intent.extra.TITLE";

// One id counter serves every object, so an id names one object for the whole run.
struct Bridge {
    std::vector<AndroidCall> calls;
    AndroidBridge::ShareHandler share;
    int nextId = 1;
    std::shared_ptr<AndroidJavaObject> activity;
};
// Built on first use, so the bridge also works when called during static initialisation elsewhere.
// Nothing locks it after that, so callers on several threads must take turns.
Bridge& TheBridge() {
    static Bridge b;
    return b;
}

std::vector<std::string> Describe(const std::vector<AndroidValue>& args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (const AndroidValue& a : args) out.push_back(AndroidBridge::Describe(a));
    return out;
}

void Record(std::string kind, std::string target, std::string member, std::vector<std::string> args = {}) {
    TheBridge().calls.push_back({std::move(kind), std::move(target), std::move(member), std::move(args)});
}

// Null when the index is past the end or the argument is not a string, so one test covers both.
// The pointer looks into args and lives only as long as it does.
const std::string* Text(const std::vector<AndroidValue>& args, size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}
std::shared_ptr<AndroidJavaObject> Object(const std::vector<AndroidValue>& args, size_t i) {
    if (i >= args.size()) return nullptr;
    const auto* p = std::get_if<std::shared_ptr<AndroidJavaObject>>(&args[i]);
    return p ? *p : nullptr;
}

void Unknown(const std::string& what) { Log::Error("ERROR: the desktop's Android bridge does not know " + what); }
}  // namespace

struct AndroidJavaObject::State {
    std::string action, type;
    std::map<std::string, std::string> extras;
    std::shared_ptr<AndroidJavaObject> wrapped;  // the intent a chooser offers
};

// Makes objects the bridge itself hands out. They leave no "new" record, because the createChooser
// or activity call that led to them is already recorded.
struct AndroidBridgeAccess {
    static std::shared_ptr<AndroidJavaObject> Make(std::string className) {
        return std::shared_ptr<AndroidJavaObject>(new AndroidJavaObject(std::move(className), AndroidJavaObject::Quiet{}));
    }
};

// Quiet objects use up ids too: if the game makes an intent, asks for the activity and then makes
// a chooser, they are #1, #2 and #3.
AndroidJavaObject::AndroidJavaObject(std::string className, Quiet)
    : className_(std::move(className)), id_(TheBridge().nextId++), state_(std::make_unique<State>()) {}

// An unknown class is only logged; the object still exists and can be called.
AndroidJavaObject::AndroidJavaObject(std::string className) : AndroidJavaObject(std::move(className), Quiet{}) {
    Record("new", className_, "", {className_ + "#" + std::to_string(id_)});
    if (className_ != kIntent) Unknown("the class " + className_);
}

// Defined here, after State, because destroying state_ needs the complete type.
AndroidJavaObject::~AndroidJavaObject() = default;

// The call is recorded before it is checked, so unsupported calls appear in the record as well. A
// method with missing or wrongly typed arguments falls through to the error at the end.
AndroidValue AndroidJavaObject::Call(std::string_view method, std::vector<AndroidValue> args) {
    Record("call", className_ + "#" + std::to_string(id_), std::string(method), Describe(args));
    State& s = *state_;
    if (className_ == kIntent) {
        if (method == "setAction" && Text(args, 0)) {
            s.action = *Text(args, 0);
            return {};
        }
        if (method == "setType" && Text(args, 0)) {
            s.type = *Text(args, 0);
            return {};
        }
        if (method == "putExtra" && Text(args, 0) && Text(args, 1)) {
            s.extras[*Text(args, 0)] = *Text(args, 1);
            return {};
        }
    } else if (className_ == kActivity && method == "startActivity") {
        const auto chooser = Object(args, 0);
        // Only a chooser around a SEND intent counts as a share; starting the SEND intent directly
        // ends in the error below.
        if (chooser && chooser->state_->action == kActionChooser && chooser->state_->wrapped &&
            chooser->state_->wrapped->state_->action == kActionSend) {
            State& inner = *chooser->state_->wrapped->state_;
            // Indexing the map yields an empty string for an extra that was never put, so a share
            // without a subject still goes through.
            const std::string subject = inner.extras[kExtraSubject];
            const std::string text = inner.extras[kExtraText];
            const std::string title = chooser->state_->extras[kExtraTitle];
            if (TheBridge().share)
                TheBridge().share(subject, text, title);
            else
                Log::Info("Share (" + title + "): " + subject + " " + text);
            return {};
        }
    }
    Unknown("the method " + className_ + "." + std::string(method) + " with these arguments");
    return {};
}

AndroidJavaClass::AndroidJavaClass(std::string className) : className_(std::move(className)) {
    Record("class", className_, "");
}

// The strings returned here are the keys startActivity later reads: text put under EXTRA_TEXT is
// found again through kExtraText.
AndroidValue AndroidJavaClass::GetStatic(std::string_view field) const {
    Record("getStatic", className_, std::string(field));
    if (className_ == kIntent) {
        if (field == "ACTION_SEND") return std::string(kActionSend);
        if (field == "EXTRA_SUBJECT") return std::string(kExtraSubject);
        if (field == "EXTRA_TEXT") return std::string(kExtraText);
    }
    Unknown("the field " + className_ + "." + std::string(field));
    return {};
}

AndroidValue AndroidJavaClass::CallStatic(std::string_view method, std::vector<AndroidValue> args) const {
    Record("callStatic", className_, std::string(method), Describe(args));
    if (className_ == kIntent && method == "createChooser" && Object(args, 0) && Text(args, 1)) {
        auto chooser = AndroidBridgeAccess::Make(kIntent);
        chooser->state().action = kActionChooser;
        // The chooser shares the intent instead of copying it, so extras put after this call still
        // reach the share.
        chooser->state().wrapped = Object(args, 0);
        chooser->state().extras[kExtraTitle] = *Text(args, 1);
        return chooser;
    }
    Unknown("the method " + className_ + "." + std::string(method) + " with these arguments");
    return {};
}

namespace AndroidBridge {
// The activity is made once and keeps its id, but each request adds a record.
std::shared_ptr<AndroidJavaObject> CurrentActivity() {
    Bridge& b = TheBridge();
    if (!b.activity) b.activity = AndroidBridgeAccess::Make(kActivity);
    Record("activity", kActivity, "", {Describe(AndroidValue{b.activity})});
    return b.activity;
}

// An empty handler brings back the log output.
void SetShareHandler(ShareHandler handler) { TheBridge().share = std::move(handler); }

// This is the live list: a later bridge call may reallocate it and invalidate references to its
// elements.
const std::vector<AndroidCall>& calls() { return TheBridge().calls; }
// Ids, the handler and the activity stay, so numbering continues after a clear.
void ClearCalls() { TheBridge().calls.clear(); }

// Strings come back unquoted, so the text "null" looks the same as a null object.
std::string Describe(const AndroidValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* o = std::get_if<std::shared_ptr<AndroidJavaObject>>(&value))
        return *o ? (*o)->className() + "#" + std::to_string((*o)->id()) : "null";
    return "null";
}
}  // namespace AndroidBridge
