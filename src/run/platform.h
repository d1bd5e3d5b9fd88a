// The few file operations whose behaviour differs between POSIX and Windows.
#pragma once

namespace discveil {

inline constexpr const char* kExchangeName = "JWC_TEMP.TXT";
inline constexpr const char* kWorkName = "JWC_TEMP.$$$";

// Gives the exchange file in the current directory its exact name
// "JWC_TEMP.TXT", whatever the case of the letters the host wrote it with.
// Never replaces an existing file and never loses the exchange file: when a
// step fails, the file keeps the user's input under a name it can be found by.
void normaliseExchangeName();

// Flushes the file's data to the disk (best effort).
void syncToDisk(int fileDescriptor);

// Replaces `target` by `source` in one atomic step; false when that fails.
bool replaceFile(const char* source, const char* target);

}  // namespace discveil
