/*
 * Turns a round into bytes and back. Serialize writes through Put and PutVarint, and Parse reads
 * the same fields in the same order through Reader, so a change to one needs the same change in
 * the other. The last four bytes are a CRC-32 of what precedes them. Parse fills a round of its
 * own and hands it over only after its last check, so the caller's round stays untouched on
 * failure. EnteredAt and Clean are answered from the event list and the header fields.
 */
#include "levelplay/ride_recording.h"

#include <array>
#include <cstring>

#include "common/crc32.h"

namespace {
constexpr char kMagic[4] = {'C', 'R', 'R', 'D'};


// Writes the low `bytes` bytes of v, lowest first, whatever the byte order of the machine: 0x1234
// in two bytes gives 34 12. Higher bits are dropped.
void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
// Seven bits a byte, low bits first, the top bit set while more follow: 300 becomes AC 02, and
// values below 128 take one byte.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7Fu) | 0x80u));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    // With too few bytes left it returns false and leaves v and the position as they were.
    bool Get(std::uint64_t& v, int bytes) {
        if (pos_ + static_cast<std::size_t>(bytes) > s_.size()) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s_[pos_ + i])) << (8 * i);
        pos_ += static_cast<std::size_t>(bytes);
        return true;
    }
    // Reads at most ten bytes; false if the input ends first or the tenth still says that more
    // follow.
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= s_.size()) return false;
            const auto b = static_cast<unsigned char>(s_[pos_++]);
            v |= static_cast<std::uint64_t>(b & 0x7Fu) << shift;
            if (!(b & 0x80u)) return true;
        }
        return false;
    }
    std::size_t pos() const { return pos_; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};
}  // namespace

int RideRecording::EnteredAt(int fence) const {
    for (const Event& e : events)
        if (e.kind == EventKind::FenceEntered && e.fence == fence) return e.step;
    return -1;
}

bool RideRecording::Clean() const {
    if (!completed || penalties != 0 || truncated || finishStep < 0) return false;
    // Each index needs an entry event of its own; with no fences the loop passes.
    for (int f = 0; f < fences; ++f)
        if (EnteredAt(f) < 0) return false;
    return true;
}

std::string RideRecording::Serialize() const {
    std::string out;
    out.append(kMagic, 4);
    Put(out, kVersion, 2);
    Put(out, static_cast<std::uint16_t>(progress), 2);
    Put(out, course, 4);
    Put(out, FloatBits(stepSeconds), 4);
    Put(out, FloatBits(groundHeight), 4);
    Put(out, static_cast<std::uint32_t>(steps), 4);
    // -1 is stored as FFFFFFFF, which Parse turns back into -1 through int32.
    Put(out, static_cast<std::uint32_t>(finishStep), 4);
    Put(out, static_cast<std::uint16_t>(penalties), 2);
    Put(out, static_cast<std::uint8_t>(fences), 1);
    Put(out, (completed ? 1u : 0u) | (truncated ? 2u : 0u), 1);
    Put(out, static_cast<std::uint32_t>(events.size()), 4);
    Put(out, static_cast<std::uint32_t>(poses.size()), 4);
    int lastStep = 0;
    for (const Event& e : events) {
        // Steps are stored as distances to keep them short: events at 100 and 130 give 100 and 30,
        // one byte each. This needs the events in step order.
        PutVarint(out, static_cast<std::uint32_t>(e.step - lastStep));
        lastStep = e.step;
        out.push_back(static_cast<char>(e.kind));
        out.push_back(static_cast<char>(e.fence));
        out.push_back(static_cast<char>(e.bar));
        // Through 32 bits first, so that a negative value takes five bytes and not ten.
        PutVarint(out, static_cast<std::uint32_t>(e.value));
    }
    out.append(reinterpret_cast<const char*>(poses.data()), poses.size());
    Put(out, Crc32(out), 4);
    return out;
}

RideRecording::ParseResult RideRecording::Parse(std::string_view bytes, RideRecording& out, std::string& why) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        why = "not a recorded round";
        return ParseResult::Damaged;
    }
    Reader r(bytes.substr(4));
    std::uint64_t v = 0;
    if (!r.Get(v, 2)) {
        why = "cut short";
        return ParseResult::Damaged;
    }
    // Asked before the size and the check value, so that a file of another version is reported as
    // such and not as damaged.
    if (v != kVersion) {
        why = "version " + std::to_string(v) + ", this game reads version " + std::to_string(kVersion);
        return ParseResult::OtherVersion;
    }
    if (bytes.size() > kMaxBytes + 4) {
        why = "larger than a recording can be";
        return ParseResult::Damaged;
    }
    // Below eight bytes the last four would overlap the magic.
    if (bytes.size() < 8) {
        why = "cut short";
        return ParseResult::Damaged;
    }
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 4 + i])) << (8 * i);
    if (Crc32(bytes.substr(0, bytes.size() - 4)) != stored) {
        why = "its check value does not match";
        return ParseResult::Damaged;
    }
    RideRecording rec;
    std::uint64_t progress, course, step, ground, steps, finish, penalties, fences, flags, events, poses;
    if (!r.Get(progress, 2) || !r.Get(course, 4) || !r.Get(step, 4) || !r.Get(ground, 4) || !r.Get(steps, 4) ||
        !r.Get(finish, 4) || !r.Get(penalties, 2) || !r.Get(fences, 1) || !r.Get(flags, 1) || !r.Get(events, 4) ||
        !r.Get(poses, 4) || events > kMaxEvents || poses > kMaxBytes) {
        why = "its header is damaged";
        return ParseResult::Damaged;
    }
    rec.progress = static_cast<int>(progress);
    rec.course = static_cast<std::uint32_t>(course);
    const auto f32 = [](std::uint64_t bits) {
        const auto u = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    };
    rec.stepSeconds = f32(step);
    rec.groundHeight = f32(ground);
    rec.steps = static_cast<int>(static_cast<std::int32_t>(steps));
    rec.finishStep = static_cast<int>(static_cast<std::int32_t>(finish));
    rec.penalties = static_cast<int>(penalties);
    rec.fences = static_cast<int>(fences);
    rec.completed = (flags & 1u) != 0;
    rec.truncated = (flags & 2u) != 0;
    // Written as a negated test so that a NaN step length is refused too.
    if (rec.steps < 0 || !(rec.stepSeconds > 0.0f && rec.stepSeconds < 1.0f)) {
        why = "its header is damaged";
        return ParseResult::Damaged;
    }
    std::int64_t lastStep = 0;
    for (std::uint64_t i = 0; i < events; ++i) {
        Event e;
        std::uint64_t delta, kind, fence, bar, value;
        // Kinds outside 1 to 7 are refused before the cast to EventKind. An event may lie at step
        // `steps` itself.
        if (!r.Varint(delta) || !r.Get(kind, 1) || !r.Get(fence, 1) || !r.Get(bar, 1) || !r.Varint(value) ||
            kind < 1 || kind > static_cast<std::uint64_t>(EventKind::RideEnded) || lastStep + static_cast<std::int64_t>(delta) > rec.steps) {
            why = "its events are damaged";
            return ParseResult::Damaged;
        }
        lastStep += static_cast<std::int64_t>(delta);
        e.step = static_cast<std::int32_t>(lastStep);
        e.kind = static_cast<EventKind>(kind);
        e.fence = static_cast<std::uint8_t>(fence);
        e.bar = static_cast<std::uint8_t>(bar);
        e.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        rec.events.push_back(e);
    }
    // Positions in r count from behind the magic, hence the first 4; the second is the check
    // value. Only an exact fit passes, which catches spare bytes and events that ran on into the
    // poses.
    if (r.pos() + 4 + poses + 4 != bytes.size()) {
        why = "its length does not match its header";
        return ParseResult::Damaged;
    }
    const char* p = bytes.data() + 4 + r.pos();
    rec.poses.assign(reinterpret_cast<const std::uint8_t*>(p), reinterpret_cast<const std::uint8_t*>(p) + poses);
    out = std::move(rec);
    return ParseResult::Ok;
}
