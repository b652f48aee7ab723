// Content that a scene names and that is slow to make (synthesised sounds, painted pictures),
// made on the worker of a background scene load, so that the frame that activates the scene
// finds it ready instead of making it there. The modules that make such content register a
// maker; each is handed every string of the scene's files and picks the names it knows.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/reflect/type_registry.h"

namespace hp {

using LoadAheadMaker =
    std::function<void(const std::filesystem::path& assetsDir, const std::vector<std::string>& names)>;

// Makers stay for the run; they are called on worker threads, so they touch no scene object.
// `wanted` says whether the maker has anything to do now (asked first, so that a run where no
// maker wants names does not even gather them); none means always.
void AddLoadAheadMaker(LoadAheadMaker maker, std::function<bool()> wanted = {});

// Every string value of `files` (each name once, in file order), handed to every maker.
void MakeAheadWhatTheFilesName(const std::filesystem::path& assetsDir, const std::map<std::string, Json>& files);

}  // namespace hp
