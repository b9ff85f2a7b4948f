#pragma once
// Small files of the game's own in the player's data folder (the recorded rounds), each read and
// written whole. A write is durable when it returns: a temporary file is written, synced and
// renamed over the old one, so a crash leaves the old file or the new one, never half of either.
//
// While no folder is installed the files live in memory for the process, so tests of game code
// need no folder. All calls come from the main thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class DataFiles {
public:
    // TooLarge: the file is larger than the reader's cap (left unread; the caller judges it).
    enum class ReadResult { Read, Missing, Failed, TooLarge };

    // Files go into `folder` (made when first written to); an empty path goes back to memory.
    static void Install(const std::filesystem::path& folder);
    static const std::filesystem::path& folder();

    // `name` is a plain file name the game makes itself (no folder part). Failed or TooLarge:
    // `error` says why. A file that is not a regular one (a named pipe would block) is Failed.
    static ReadResult Read(std::string_view name, std::string& bytes, std::string& error,
                           std::uintmax_t maxBytes = 1u << 20);
    static bool Write(std::string_view name, std::string_view bytes, std::string& error);
    // Renames the file to "<name>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3", ... when that name is
    // taken: an earlier damaged file is never overwritten) and returns that name; empty, with
    // `error`, when it cannot.
    static std::string SetAside(std::string_view name, std::string& error);
    // Removes every file of memory (tests); leaves a folder's files alone.
    static void ClearMemory();
};
