import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { type PlaylistChange, usePlaylistChanged as useLibraryPlaylistChanged } from "@/features/library";
import { ConnectProvider, createConnectClient, localPlayerAdapter } from "@/features/player";
import { useFriendNowPlaying as useFriendsNotice } from "@/features/social";
import { fakeSocketOpener } from "@/testing/fakeSocket";
import { RealtimeRelays } from "./realtimeRelays";

function Listener({ seen }: { seen: unknown[] }) {
  useLibraryPlaylistChanged((change: PlaylistChange, me: string | null) => seen.push({ change, me }));
  useFriendsNotice((friend: string) => seen.push({ friend }));
  return null;
}

describe("the realtime link's notices reach the screens", () => {
  it("passes a playlist change with the signed-in user, and a friend's new song", async () => {
    const opener = fakeSocketOpener();
    const seen: unknown[] = [];
    render(
      <ConnectProvider
        createClient={() =>
          createConnectClient({
            connect: opener.connect,
            device: { installationId: "install-1", name: "Tarvello on Linux", type: "desktop", platform: "linux", supportsVolume: true },
            player: localPlayerAdapter(),
          })
        }
      >
        <RealtimeRelays userId="u-me" />
        <Listener seen={seen} />
      </ConnectProvider>,
    );
    await act(async () => {
      await Promise.resolve();
    });
    const socket = opener.last();
    const playlistId = "6f1c2b1e-3d4a-4b5c-8d9e-0f1a2b3c4d5e";
    const actorId = "7a2b3c4d-5e6f-4a1b-9c2d-3e4f5a6b7c8d";
    const adaId = "8b3c4d5e-6f7a-4b1c-8d2e-4f5a6b7c8d9e";
    act(() => {
      socket.open();
      socket.receive({ type: "PLAYLIST_CHANGED", playlistId, version: 3, actorId, actorName: "Bo", operation: "add", trackTitle: "Nieve" });
      socket.receive({ type: "FRIEND_NOW_PLAYING", userId: adaId, trackId: "trk-1", positionMs: 1000, isPlaying: true });
    });
    expect(seen).toEqual([{ change: { playlistId, actorId, actorName: "Bo", operation: "add", trackTitle: "Nieve" }, me: "u-me" }, { friend: adaId }]);
  });
});
