#pragma once
// Copying a file so that a crash or a kill never leaves a half copy under
// the final name: the bytes go to a temporary file in the destination's
// folder (".<name>.part", replaced when a killed copy left one), which is
// flushed to disk (fsync) and then renamed over the destination; the folder
// is flushed too, so the rename itself survives a power cut.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace ink {

// The temporary file a copy to `destination` writes first.
std::filesystem::path PartialCopyName(const std::filesystem::path& destination);

// Copies `source` to `destination` as described above. Answers false, with
// the reason in `error`, when it could not. `progress` (tests) is called
// with the bytes written so far after every chunk of `chunkBytes`; when it
// answers false the copy stops at once, as a killed process would: the
// temporary file stays as it is and the destination is not touched.
bool DurableCopy(const std::filesystem::path& source, const std::filesystem::path& destination, std::string* error,
                 const std::function<bool(size_t)>& progress = {}, size_t chunkBytes = 64 * 1024);

}  // namespace ink
