/*
 * Keeps pending score reports in memory, in the order they were added, and mirrors them to a JSON
 * file. The constructor loads the file through ParseOutbox; Add and Remove change reports_ first
 * and then have Save write the whole list anew through PrivateFile. The front is the oldest
 * report, because Add appends and a reload keeps the file's order.
 */
#include "platform/services/report_outbox.h"

#include <algorithm>
#include <optional>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/services/private_file.h"

namespace {
// All or nothing: one bad report rejects the whole text, so the file is set aside rather than an
// entry lost unnoticed. An empty report id counts as bad, as Remove finds reports by it.
std::optional<std::vector<PendingReport>> ParseOutbox(const std::string& text, std::string& error) {
    const auto doc = JsonValue::Parse(text, error);
    if (!doc) return std::nullopt;
    const JsonValue* list = doc->Find("reports");
    if (!list || !list->isArray()) {
        error = "no list of reports";
        return std::nullopt;
    }
    std::vector<PendingReport> out;
    for (const JsonValue& r : list->elements()) {
        const JsonValue* id = r.Find("reportId");
        const JsonValue* board = r.Find("leaderboard");
        const JsonValue* score = r.Find("score");
        if (!id || !id->isString() || id->string().empty() || !board || !board->isString() || !score ||
            !score->isInteger()) {
            error = "a report without its id, leaderboard or score";
            return std::nullopt;
        }
        out.push_back({id->string(), board->string(), score->integer()});
    }
    return out;
}
}  // namespace

ReportOutbox::ReportOutbox(std::filesystem::path folder) : file_(std::move(folder) / kFileName) {
    std::string error;
    const auto text = PrivateFile::Read(file_, error);
    if (!text) {
        if (!error.empty()) Log::Error("Cannot read the leaderboard outbox: " + error);
        return;
    }
    auto parsed = ParseOutbox(*text, error);
    if (parsed) {
        reports_ = std::move(*parsed);
        return;
    }
    // reports_ is still empty here, since ParseOutbox hands back nothing for a damaged text.
    const auto aside = PrivateFile::SetAside(file_);
    Log::Error("The leaderboard outbox " + file_.string() + " is damaged (" + error + "); " +
               (aside.empty() ? "it could not be moved aside" : "moved it to " + aside.string()) +
               " and started an empty outbox.");
}

bool ReportOutbox::Add(PendingReport report) {
    // The report stays in the list even when Save fails, so the next Save that works writes it
    // too.
    reports_.push_back(std::move(report));
    return Save();
}

bool ReportOutbox::Remove(const std::string& reportId) {
    auto it = std::find_if(reports_.begin(), reports_.end(), [&](const PendingReport& r) { return r.reportId == reportId; });
    // An unknown id is no failure, and the file is not touched.
    if (it == reports_.end()) return true;
    // If the save then fails, the file still lists the report and a later start loads it again.
    reports_.erase(it);
    return Save();
}

bool ReportOutbox::Save() {
    std::string text = "{\"reports\": [";
    for (size_t i = 0; i < reports_.size(); ++i) {
        const PendingReport& r = reports_[i];
        // The comma goes before each report but the first, so an empty list still gives a valid
        // array.
        text += i ? ",\n  " : "\n  ";
        text += "{\"reportId\": " + JsonValue::Quote(r.reportId) + ", \"leaderboard\": " + JsonValue::Quote(r.leaderboardId) +
                ", \"score\": " + std::to_string(r.score) + "}";
    }
    text += "\n]}\n";
    std::string error;
    if (PrivateFile::Write(file_, text, error)) return true;
    Log::Error("Cannot keep the leaderboard outbox: " + error);
    return false;
}
