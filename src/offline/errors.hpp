#pragma once

// Every rejection of the offline commands: a fixed code word and the sentence the page shows.

#include "lib/command_error.hpp"

#include <string_view>

namespace tarvello::offline {

using tarvello::ErrorText;

namespace errors {

inline constexpr ErrorText kNoDataFolder { "unavailable", "The app's data folder is unavailable." };
inline constexpr ErrorText kNotSaved { "unavailable", "The download could not be saved." };
inline constexpr ErrorText kStorageFull { "storage_full", "Not enough free space on this computer." };
inline constexpr ErrorText kSongUrlInvalid { "unavailable", "The song's source is not a valid address." };
inline constexpr ErrorText kSongUrlNotWeb { "unavailable", "The song's source is not a web address." };
inline constexpr ErrorText kConnectionLost { "network", "Connection lost." };
inline constexpr ErrorText kForbidden { "forbidden", "This song can't be downloaded." };
inline constexpr ErrorText kSourceNoAnswer { "unavailable", "The song's source did not answer." };
inline constexpr ErrorText kStalled { "network", "The download stalled." };
inline constexpr ErrorText kCancelled { "cancelled", "Cancelled." };
inline constexpr ErrorText kIncomplete { "corrupt", "The download was incomplete." };
inline constexpr ErrorText kArtworkUrlInvalid { "unavailable", "Not a valid address." };
inline constexpr ErrorText kArtworkUrlNotWeb { "unavailable", "Not a web address." };
inline constexpr ErrorText kArtworkNotLoaded { "unavailable", "The artwork did not load." };
inline constexpr ErrorText kNotArtwork { "corrupt", "Not artwork." };
inline constexpr ErrorText kNotStoredFile { "unavailable", "Not a downloaded song." };
inline constexpr ErrorText kNotDeleted { "unavailable", "The file could not be deleted." };

}

// A failed file-system operation of a download: a full disk or an exhausted quota is
// "storage_full", anything else (another error number, or 0 when there is none) "unavailable".
CommandError storage_error(int error_number);

}
