#pragma once
// The content pipeline: packing folders of assets into bundles and writing the patch folder the way the
// patch server holds it. Used by tools/bundler at build time.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Packs every file below folder into a bundle (a zip archive) the same way every time: entries in path
// order, a fixed time stamp and fixed attributes, so the same files give the same bytes. Every file is
// checked while packing: JSON assets must parse and have the form of their kind, a file of an unknown
// kind is refused, two assets of one kind may not share a name. Each problem is one line in errors,
// starting with the file (and, for JSON syntax, the line); false then. Files starting with "." are left out.
bool PackBundle(const std::filesystem::path& folder, std::string& bytes, std::vector<std::string>& errors);

// A bundle's version in the version file: the CRC-32 of its bytes.
uint32_t BundleVersion(std::string_view bytes);

// Packs each folder of bundlesRoot (named as the bundle, which must be a safe bundle name) into
// bundleFolder/<name> and writes versionFile with one "name version" line per bundle, in name order.
// Nothing is written when any bundle has a problem. Files whose bytes did not change are left untouched;
// bundles no longer in bundlesRoot are deleted.
bool WritePatch(const std::filesystem::path& bundlesRoot, const std::filesystem::path& versionFile,
                const std::filesystem::path& bundleFolder, std::vector<std::string>& errors);

// Copies the built-in resources from one folder to another, checking them like PackBundle (names are
// told apart by folder here). Files gone from `from` are deleted from `to`, except the names in keep.
bool CopyResources(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::vector<std::string>& keep, std::vector<std::string>& errors);

// Writes the file (through a temporary file) unless it already holds exactly these bytes.
bool WriteFileIfChanged(const std::filesystem::path& file, std::string_view bytes);

}  // namespace engine
