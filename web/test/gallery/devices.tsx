// The device picker and the remote-playback banner on fixture devices, with no link to a service.
import { useEffect, useState } from "react";
import {
  ConnectProvider,
  createConnectClient,
  DevicePickerButton,
  localPlayerAdapter,
  RemotePlaybackBanner,
  useConnectClient,
  type ConnectClient,
  type ConnectDevice,
} from "@/features/player";

const hereId = "0000d000-0000-4000-8000-000000000001";
const minutesAgo = (m: number) => new Date(Date.now() - m * 60_000).toISOString();
const fixtureTrack = { id: "trk-14", title: "Glass Harbour", artists: [{ id: "art-2", name: "Aurora Vale" }], artworkUrl: null, durationMs: 214_000, albumTitle: "Tides" };

export const fixtureDevices = (remote: boolean): ConnectDevice[] => [
  { id: hereId, name: "Tarvello on Linux", type: "desktop", platform: "linux", isOnline: true, isActive: !remote, supportsVolume: true, lastSeenAt: minutesAgo(0), state: null },
  {
    id: "0000d000-0000-4000-8000-000000000002",
    name: "Ada's phone",
    type: "mobile",
    platform: "android",
    isOnline: true,
    isActive: remote,
    supportsVolume: true,
    lastSeenAt: minutesAgo(0),
    state: remote
      ? { track: fixtureTrack, isPlaying: true, positionMs: 61_000, durationMs: 214_000, volume: 0.7, shuffle: "off", repeat: "off", queue: [], contextLabel: "Tides", reportedAtMs: Date.now() }
      : null,
  },
  { id: "0000d000-0000-4000-8000-000000000003", name: "Kitchen speaker", type: "speaker", platform: null, isOnline: true, isActive: false, supportsVolume: true, lastSeenAt: minutesAgo(0), state: null },
  { id: "0000d000-0000-4000-8000-000000000004", name: "Living room TV", type: "tv", platform: null, isOnline: false, isActive: false, supportsVolume: true, lastSeenAt: minutesAgo(90), state: null },
];

function FixtureState({ remote }: { remote: boolean }) {
  const client = useConnectClient();
  useEffect(() => {
    client?.store.setState({ phase: "open", deviceId: hereId, userId: null, devices: fixtureDevices(remote) });
  }, [client, remote]);
  return null;
}

/** A client that never connects; the fixture fills its store. */
const offlineClient = (): ConnectClient =>
  createConnectClient({
    connect: () => new Promise<WebSocket>(() => {}),
    device: { installationId: "gallery-install", name: "Tarvello on Linux", type: "desktop", platform: "linux", supportsVolume: true },
    player: localPlayerAdapter(),
  });

export function DevicesDemo() {
  const [remote, setRemote] = useState(true);
  return (
    <ConnectProvider createClient={offlineClient}>
      <FixtureState remote={remote} />
      <div data-testid="devices" className="flex w-[720px] flex-col overflow-visible rounded-panel ring-1 ring-white/8">
        <RemotePlaybackBanner />
        <div className="flex items-center justify-between gap-4 bg-black/40 px-4 py-3">
          <label className="flex items-center gap-2 text-small text-textMuted">
            <input type="checkbox" checked={remote} onChange={(e) => setRemote(e.currentTarget.checked)} /> Another device plays
          </label>
          <div className="flex items-center gap-3">
            <DevicePickerButton variant="chip" />
            <DevicePickerButton />
          </div>
        </div>
      </div>
    </ConnectProvider>
  );
}
