#pragma once
// Small files in the player's data folder that only the player may read (mode 0600), replaced
// whole and durably: the new content is written beside the old one, synced, and renamed over it,
// so a crash or a killed process leaves either the old file or the new one, never a mix.
#include <filesystem>
#include <optional>
#include <string>

class PrivateFile {
public:
    // False with `error` set when the file could not be written; the old content is then intact.
    static bool Write(const std::filesystem::path& path, const std::string& content, std::string& error);
    // Nothing when there is no such file; nothing with `error` set when it cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& path, std::string& error);
    // Moves a damaged file to "<name>.damaged-<n>" and returns that name (empty when it failed).
    static std::filesystem::path SetAside(const std::filesystem::path& path);
};
