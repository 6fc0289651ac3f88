import { publishPlaylistChange } from "@/features/library";
import { useFriendNowPlaying, usePlaylistChanged } from "@/features/player";
import { deliverFriendNowPlaying } from "@/features/social";

/**
 * Hands the realtime link's notices to the screens that listen for them: playlist changes made
 * elsewhere to the library's screens, friends' new songs to the friends screen.
 */
export function RealtimeRelays({ userId }: { userId: string | null }) {
  usePlaylistChanged((message) =>
    publishPlaylistChange(
      {
        playlistId: message.playlistId,
        actorId: message.actorId,
        actorName: message.actorName,
        operation: message.operation,
        trackTitle: message.trackTitle,
      },
      userId,
    ),
  );
  useFriendNowPlaying(deliverFriendNowPlaying);
  return null;
}
