import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useUIStore } from "@/features/notify";
import { installFakeService } from "@/testing/service";
import { fakeSocketOpener, type FakeSocket } from "@/testing/fakeSocket";
import { resetPlayer, track } from "@/testing/player";
import { usePlayerStore } from "../playerStore";
import type { ConnectDevice } from "./connectHolder";
import { createConnectClient, localPlayerAdapter, toConnectTrack, type ConnectClient } from "./connectClient";
import { ConnectProvider } from "./ConnectProvider";
import { DevicePickerButton, placeDeviceMenu, RemotePlaybackBanner, timeSinceSeen } from "./DevicePicker";

const hereId = "11111111-1111-4111-8111-111111111111";
const phoneId = "22222222-2222-4222-8222-222222222222";
const speakerId = "33333333-3333-4333-8333-333333333333";

const device = (id: string, extra: Partial<ConnectDevice> = {}): ConnectDevice => ({
  id,
  name: id === hereId ? "Tarvello on Linux" : id === phoneId ? "Ada's phone" : "Kitchen speaker",
  type: id === hereId ? "desktop" : id === phoneId ? "mobile" : "speaker",
  platform: null,
  isOnline: true,
  isActive: false,
  supportsVolume: true,
  lastSeenAt: new Date().toISOString(),
  state: null,
  ...extra,
});

let socket: FakeSocket;

async function renderPicker(devices: ConnectDevice[], open = true): Promise<ConnectClient> {
  const opener = fakeSocketOpener();
  let client: ConnectClient | null = null;
  render(
    <ConnectProvider
      createClient={() =>
        (client = createConnectClient({
          connect: opener.connect,
          device: { installationId: "install-1", name: "Tarvello on Linux", type: "desktop", platform: "linux", supportsVolume: true },
          player: localPlayerAdapter(),
        }))
      }
    >
      <RemotePlaybackBanner />
      <DevicePickerButton />
    </ConnectProvider>,
  );
  await act(async () => {
    await Promise.resolve();
  });
  socket = opener.last();
  act(() => {
    if (open) socket.open();
    socket.receive({ type: "CONNECT_REGISTERED", deviceId: hereId });
    socket.receive({ type: "CONNECT_DEVICES", devices });
  });
  return client!;
}

const openMenu = async () => {
  await userEvent.click(screen.getByRole("button", { name: "Connect to a device" }));
  return screen.getByRole("menu", { name: "Devices" });
};

beforeEach(() => {
  resetPlayer();
});
afterEach(() => {
  resetPlayer();
});

describe("the device menu", () => {
  it("asks for the list on opening and invites another device when none is online", async () => {
    await renderPicker([device(hereId), device(speakerId, { isOnline: false, lastSeenAt: new Date(Date.now() - 90 * 60_000).toISOString() })]);
    const menu = await openMenu();
    expect(socket.types()).toContain("CONNECT_LIST");
    expect(within(menu).getByText("Current device")).toBeInTheDocument();
    expect(within(menu).getByText("Don’t see your device?")).toBeInTheDocument();
    expect(within(menu).getByText("Offline · 2 h ago")).toBeInTheDocument();
    expect(within(menu).getByRole("slider", { name: "Volume" })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    { platform: "linux", subtitle: "Smartphone · Linux" },
    { platform: "ios", subtitle: "Smartphone · iOS" },
    { platform: "plan9", subtitle: "Smartphone · plan9" },
    { platform: null, subtitle: "Smartphone" },
  ])("names an online device's platform $platform as $subtitle", async ({ platform, subtitle }) => {
    await renderPicker([device(hereId), device(phoneId, { platform })]);
    const item = within(await openMenu()).getByRole("menuitem", { name: /Ada's phone/ });
    expect(item).toHaveTextContent(`Ada's phone${subtitle}`);
  });

  it("says Play something first when nothing plays anywhere", async () => {
    await renderPicker([device(hereId), device(phoneId)]);
    const menu = await openMenu();
    await userEvent.click(within(menu).getByRole("menuitem", { name: /Ada's phone/ }));
    expect(useUIStore.getState().toast).toMatchObject({ message: "Play something first, then move it to another device.", variant: "error" });
  });

  it("moves the music and says where", async () => {
    usePlayerStore.getState().playTrack(track("trk-01"));
    await renderPicker([device(hereId, { isActive: true }), device(phoneId)]);
    await userEvent.click(within(await openMenu()).getByRole("menuitem", { name: /Ada's phone/ }));
    expect(socket.frames.find((f) => f.type === "CONNECT_COMMAND")).toMatchObject({ targetDeviceId: phoneId, command: { kind: "take_over" } });
    expect(usePlayerStore.getState().isPlaying).toBe(false);
    expect(useUIStore.getState().toast).toMatchObject({ message: "Playing on Ada's phone", variant: "success" });
  });

  it("with the link down keeps the music playing and says it could not move it", async () => {
    usePlayerStore.getState().playTrack(track("trk-01"));
    await renderPicker([device(hereId, { isActive: true }), device(phoneId)], false);
    await userEvent.click(within(await openMenu()).getByRole("menuitem", { name: /Ada's phone/ }));
    expect(usePlayerStore.getState().isPlaying).toBe(true);
    expect(useUIStore.getState().toast).toMatchObject({ variant: "error" });
    expect(useUIStore.getState().toast?.message).not.toMatch(/Playing on/);
  });

  it("lists this device first while another plays, hides the volume row for a device without volume, and shows the banner", async () => {
    const state = { ...localPlayerAdapter().snapshot(), track: toConnectTrack(track("trk-05")), isPlaying: true, reportedAtMs: Date.now() };
    await renderPicker([device(hereId), device(speakerId, { isActive: true, supportsVolume: false, state })]);
    expect(screen.getByRole("status")).toHaveTextContent("Listening on Kitchen speaker");
    const menu = await openMenu();
    expect(within(menu).getByText("Listening on")).toBeInTheDocument();
    expect(within(menu).getAllByRole("menuitem")[0]).toHaveTextContent("This computer");
    expect(within(menu).queryByRole("slider")).toBeNull();
    await userEvent.keyboard("{Escape}");
    await userEvent.click(screen.getByRole("button", { name: "Play on this device" }));
    expect(socket.frames.filter((f) => f.type === "CONNECT_COMMAND").map((f) => (f.command as { kind: string }).kind)).toEqual(["pause"]);
    expect(usePlayerStore.getState().nowPlaying?.id).toBe("trk-05");
  });

  it("forgets an offline device, and says so when the service will not", async () => {
    const speaker = device(speakerId, { isOnline: false });
    let answer = 200;
    installFakeService({ [`DELETE /api/v1/connect/devices/${speakerId}`]: () => new Response(JSON.stringify({ forgotten: true }), { status: answer }) });
    await renderPicker([device(hereId), speaker]);
    const menu = await openMenu();
    const before = socket.types().filter((t) => t === "CONNECT_LIST").length;
    await userEvent.click(within(menu).getByRole("button", { name: "Forget Kitchen speaker" }));
    await screen.findByRole("menu");
    await act(async () => {});
    expect(socket.types().filter((t) => t === "CONNECT_LIST").length).toBe(before + 1);
    answer = 500;
    await userEvent.click(within(menu).getByRole("button", { name: "Forget Kitchen speaker" }));
    await act(async () => {});
    expect(useUIStore.getState().toast).toMatchObject({ message: "Couldn't remove that device. Try again.", variant: "error" });
  });
});

it.each([
  [1, "Just now"],
  [5, "5 min ago"],
  [90, "2 h ago"],
  [60 * 30, "1 d ago"],
])("a device last seen %i minutes ago reads %s", (minutes, text) => {
  expect(timeSinceSeen(new Date(Date.now() - minutes * 60_000).toISOString())).toBe(text);
});

it.each([
  [{ top: 700, bottom: 740 }, 800, "up", true, 620],
  [{ top: 100, bottom: 140 }, 800, "up", false, 620],
  [{ top: 300, bottom: 340 }, 600, "down", true, 264],
  [{ top: 200, bottom: 240 }, 600, "down", false, 324],
  [{ top: 100, bottom: 140 }, 300, "down", false, 220],
] as const)("a button at %o in a %i px window opening %s opens up: %s, at most %i px", (rect, height, placement, up, maxHeight) => {
  expect(placeDeviceMenu(rect, height, placement)).toEqual({ up, maxHeight });
});
