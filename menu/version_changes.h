// What changed from one version of a menu file to the next, in a few words for the list of
// earlier versions: for ARRAY.VLD the entries added, deleted and modified, each named by its
// letter and definition, or a sort; for VELDORIN.VLD the fields that changed, with their values.
// Both files are read from their bytes as the programs read them. In the edition's language;
// the files' texts shown as their code page 437 glyphs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The DOS name of the file that versions named `fileName` (as the directory holds it) are
// versions of: ARRAY.VLD or VELDORIN.VLD, whatever the case; "" for any other.
std::string_view VersionedFileOf(std::string_view fileName);

// From `older` to `newer` (whole files' bytes) of the file `fileName`; no `newer`: the file is
// no longer there.
std::string DescribeFileChange(std::string_view fileName, const std::string& older,
                               const std::optional<std::string>& newer);
