// The user's view of Connect: which device plays, the others signed in to the account, a way
// to move playback to one of them, and the banner that says the music plays elsewhere.
import { AnimatePresence, motion, useReducedMotion } from "framer-motion";
import { Car, Laptop, MonitorSpeaker, Smartphone, Speaker, Tablet, Tv, X } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { cn, Tooltip } from "@/design";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "../playerStore";
import { activeRemoteDevice, type ConnectDevice, type DeviceKind } from "./connectHolder";
import { forgetDevice, type ConnectClient } from "./connectClient";
import { useConnectClient, useConnectStore } from "./ConnectProvider";
import { DeviceVolumeRow } from "../bar/volume";
import { platformName } from "../realtime/connection";

export const kindLabels: Record<DeviceKind, string> = {
  web: "Browser",
  desktop: "Computer",
  mobile: "Smartphone",
  tablet: "Tablet",
  speaker: "Speaker",
  tv: "TV",
  automobile: "Car",
  unknown: "Device",
};

export const playSomethingFirstMessage = "Play something first, then move it to another device.";
export const forgetFailedMessage = "Couldn't remove that device. Try again.";
export const transferFailedMessage = "Couldn't reach your devices. Check your connection and try again.";

/** "Just now", "5 min ago", "2 h ago", "3 d ago" since a last-seen time. */
export function timeSinceSeen(lastSeenAt: string, nowMs: number = Date.now()): string {
  const minutes = Math.round((nowMs - Date.parse(lastSeenAt)) / 60_000);
  if (!Number.isFinite(minutes) || minutes < 2) return "Just now";
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `${hours} h ago`;
  return `${Math.round(hours / 24)} d ago`;
}

export function DeviceIcon({ kind, className }: { kind: DeviceKind | string; className?: string }) {
  const Icon =
    kind === "mobile"
      ? Smartphone
      : kind === "tablet"
        ? Tablet
        : kind === "desktop"
          ? Laptop
          : kind === "speaker"
            ? Speaker
            : kind === "tv"
              ? Tv
              : kind === "automobile"
                ? Car
                : MonitorSpeaker;
  return <Icon className={cn("size-5", className)} aria-hidden />;
}

function EqualiserBars() {
  return (
    <span className="device-bars" role="img" aria-label="Playing">
      <span />
      <span />
      <span />
      <span />
    </span>
  );
}

export function CurrentDeviceHeader({ remote, here, connected, localPlaying }: { remote: ConnectDevice | null; here: ConnectDevice | null; connected: boolean; localPlaying: boolean }) {
  const shown = remote ?? here;
  const playing = remote ? remote.state?.isPlaying === true : localPlaying;
  return (
    <div className="flex items-center gap-3 px-4 pb-3 pt-4">
      <div className="grid size-10 shrink-0 place-items-center rounded-full bg-brand/15 text-brand">
        {shown && playing ? <EqualiserBars /> : <DeviceIcon kind={shown?.type ?? "desktop"} />}
      </div>
      <div className="min-w-0 flex-1">
        <p className="text-xs font-semibold uppercase tracking-wide text-textMuted">{remote ? "Listening on" : "Current device"}</p>
        <p className="truncate text-sm font-bold text-brand">{shown?.name ?? "Connecting…"}</p>
      </div>
      <span className="flex items-center gap-1.5 text-xs text-textMuted">
        <span className={cn("size-2 rounded-full", connected ? "bg-brand" : "bg-white/30")} aria-hidden />
        {connected ? "Connected" : "Connecting"}
      </span>
    </div>
  );
}

export function DeviceListItem({
  device,
  isHere,
  nowMs,
  onPick,
  onForget,
}: {
  device: ConnectDevice;
  isHere: boolean;
  nowMs: number;
  onPick: (device: ConnectDevice) => void;
  onForget: (device: ConnectDevice) => void;
}) {
  const title = isHere ? (device.type === "desktop" ? "This computer" : "This browser") : device.name;
  const kind = kindLabels[device.type] ?? "Device";
  const subtitle = isHere
    ? device.name
    : device.isOnline && device.state?.isPlaying && device.state.track
      ? `Playing ${device.state.track.title}`
      : device.isOnline
        ? device.platform
          ? `${kind} · ${platformName(device.platform)}`
          : kind
        : `Offline · ${timeSinceSeen(device.lastSeenAt, nowMs)}`;
  const pickable = device.isOnline || isHere;
  return (
    <li className={cn("group relative flex items-center rounded-lg", !pickable && "opacity-50")}>
      <button
        type="button"
        role="menuitem"
        disabled={!pickable}
        onClick={() => onPick(device)}
        className="focus-ring flex min-w-0 flex-1 items-center gap-3 rounded-lg px-3 py-2 text-left outline-none enabled:hover:bg-white/8 disabled:cursor-default"
      >
        <DeviceIcon kind={device.type} className="text-textMuted" />
        <span className="min-w-0">
          <span className="block truncate text-sm font-semibold text-textBase">{title}</span>
          <span className="block truncate text-xs text-textMuted">{subtitle}</span>
        </span>
      </button>
      {!device.isOnline && !isHere && (
        <button
          type="button"
          aria-label={`Forget ${device.name}`}
          onClick={() => onForget(device)}
          className="focus-ring absolute right-2 rounded-full p-1.5 text-textMuted opacity-0 outline-none hover:bg-white/10 hover:text-textBase focus-visible:opacity-100 group-hover:opacity-100"
        >
          <X className="size-4" aria-hidden />
        </button>
      )}
    </li>
  );
}

const menuWidth = 340;
const preferredSpace = 420;

/** Where the menu opens and how tall it may grow, from the button's place in the window. */
export function placeDeviceMenu(rect: { top: number; bottom: number }, windowHeight: number, placement: "up" | "down"): { up: boolean; maxHeight: number } {
  const above = rect.top - 24;
  const below = windowHeight - rect.bottom - 24;
  const up = placement === "up" ? above >= preferredSpace || above >= below : !(below >= preferredSpace || below >= above);
  const space = up ? above : below;
  return { up, maxHeight: Math.max(220, Math.min(620, space - 12)) };
}

function DeviceMenu({ client, onClose }: { client: ConnectClient; onClose: () => void }) {
  const state = useConnectStore((s) => s);
  const remote = activeRemoteDevice(state);
  const here = state.devices.find((d) => d.id === state.deviceId) ?? null;
  const localPlaying = usePlayerStore((s) => s.isPlaying && s.nowPlaying !== null);
  const [nowMs, setNowMs] = useState(() => Date.now());
  const connected = state.phase === "open";

  useEffect(() => {
    client.refresh();
    const tick = setInterval(() => setNowMs(Date.now()), 1000);
    return () => clearInterval(tick);
  }, [client]);

  const pick = (device: ConnectDevice) => {
    const ui = useUIStore.getState();
    if (!usePlayerStore.getState().nowPlaying && !remote) {
      ui.showError(playSomethingFirstMessage);
      return;
    }
    const outcome = client.transfer(device.id);
    if (outcome === "sent") ui.showToast(`Playing on ${device.name}`);
    else if (outcome === "unsent") ui.showError(transferFailedMessage);
    onClose();
  };

  const forget = async (device: ConnectDevice) => {
    let forgotten = false;
    try {
      forgotten = await forgetDevice(device.id);
    } catch {
      forgotten = false;
    }
    if (forgotten) client.refresh();
    else useUIStore.getState().showError(forgetFailedMessage);
  };

  const others = state.devices.filter((d) => d.id !== state.deviceId && d.id !== remote?.id);
  const listed = remote && here ? [here, ...others] : others;
  const noOtherOnline = !others.some((d) => d.isOnline);
  const showVolume = !remote || remote.supportsVolume;

  return (
    <>
      <CurrentDeviceHeader remote={remote} here={here} connected={connected} localPlaying={localPlaying} />
      {listed.length > 0 && (
        <div className="px-2 pb-2">
          <p className="px-3 pb-1 pt-2 text-xs font-semibold uppercase tracking-wide text-textMuted">Select a device</p>
          <ul className="flex flex-col gap-0.5">
            {listed.map((device) => (
              <DeviceListItem key={device.id} device={device} isHere={device.id === state.deviceId} nowMs={nowMs} onPick={pick} onForget={(d) => void forget(d)} />
            ))}
          </ul>
        </div>
      )}
      {noOtherOnline && (
        <div className="mx-4 mb-3 rounded-xl bg-white/6 p-3 text-sm">
          {connected ? (
            <>
              <p className="font-semibold text-textBase">Don’t see your device?</p>
              <p className="mt-1 text-xs text-textMuted">
                Open Tarvello on your phone, computer or another browser, signed in to this account. It shows up here in a moment.
              </p>
            </>
          ) : (
            <p className="text-textMuted">Connecting…</p>
          )}
        </div>
      )}
      {showVolume && <DeviceVolumeRow />}
    </>
  );
}

export function DevicePickerButton({ placement = "up", variant = "icon" }: { placement?: "up" | "down"; variant?: "icon" | "chip" }) {
  const client = useConnectClient();
  const remote = useConnectStore(activeRemoteDevice);
  const here = useConnectStore((s) => s.devices.find((d) => d.id === s.deviceId) ?? null);
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState<{ up: boolean; maxHeight: number; alignLeft: boolean }>({ up: placement === "up", maxHeight: 620, alignLeft: false });
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();

  useLayoutEffect(() => {
    if (!open || !buttonRef.current) return;
    const rect = buttonRef.current.getBoundingClientRect();
    // The menu hangs from the button's right edge, unless it would leave the window on the left
    // (a chip near the left edge): then from its left edge.
    const alignLeft = rect.right - Math.min(menuWidth, window.innerWidth - 24) < 12;
    setPlace({ ...placeDeviceMenu(rect, window.innerHeight, placement), alignLeft });
  }, [open, placement]);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!menuRef.current?.contains(target) && !buttonRef.current?.contains(target)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        // The Escape is the menu's: nothing behind it (a full-screen view, the window's own
        // full screen) may take it too.
        event.preventDefault();
        event.stopPropagation();
        setOpen(false);
        buttonRef.current?.focus();
      }
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  if (!client) return null;

  const label = remote ? `Playing on ${remote.name}` : "Connect to a device";
  const chipText = remote ? `Playing on ${remote.name}` : here ? `${here.name} · this device` : "Connect to a device";
  const trigger =
    variant === "chip" ? (
      <button
        ref={buttonRef}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((v) => !v)}
        className={cn(
          "focus-ring flex items-center gap-2 rounded-full px-3 py-1.5 text-xs font-semibold outline-none",
          remote ? "bg-brand/15 text-brand" : "bg-white/8 text-textMuted hover:text-textBase",
        )}
      >
        <span className="grid size-5 place-items-center rounded-full bg-white/10">
          <MonitorSpeaker className="size-3.5" aria-hidden />
        </span>
        <span className="truncate">{chipText}</span>
      </button>
    ) : (
      <button
        ref={buttonRef}
        type="button"
        aria-label="Connect to a device"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((v) => !v)}
        className={cn("focus-ring relative grid size-8 place-items-center rounded-full outline-none", remote ? "text-brand" : "text-textMuted hover:text-textBase")}
      >
        <MonitorSpeaker className="size-[18px]" aria-hidden />
        {remote && <span className="absolute -bottom-0.5 left-1/2 size-1 -translate-x-1/2 rounded-full bg-brand" aria-hidden />}
      </button>
    );

  return (
    <div className="relative">
      {variant === "icon" && !open ? <Tooltip content={label}>{trigger}</Tooltip> : trigger}
      {open && (
        <div
          ref={menuRef}
          id={menuId}
          role="menu"
          aria-label="Devices"
          style={{ maxHeight: place.maxHeight, width: `min(${menuWidth}px, calc(100vw - 24px))` }}
          className={cn("liquid-chrome absolute z-50 overflow-y-auto rounded-[14px]", place.alignLeft ? "left-0" : "right-0", place.up ? "bottom-full mb-2" : "top-full mt-2")}
        >
          <DeviceMenu client={client} onClose={() => setOpen(false)} />
        </div>
      )}
    </div>
  );
}

/** Above the player bar while another device plays: where, and a way to bring it back. */
export function RemotePlaybackBanner() {
  const client = useConnectClient();
  const remote = useConnectStore(activeRemoteDevice);
  const deviceId = useConnectStore((s) => s.deviceId);
  const reduceMotion = useReducedMotion();
  const shown = client !== null && remote !== null;
  let content: ReactNode = null;
  if (shown) {
    content = (
      <motion.div
        key="remote-banner"
        role="status"
        initial={reduceMotion ? false : { height: 0, opacity: 0 }}
        animate={{ height: "auto", opacity: 1 }}
        exit={reduceMotion ? { opacity: 0 } : { height: 0, opacity: 0 }}
        className="overflow-hidden bg-brand text-[#0b0b0b]"
      >
        <div className="flex items-center justify-between gap-3 px-4 py-1.5 text-sm font-semibold">
          <span className="flex min-w-0 items-center gap-2">
            <DeviceIcon kind={remote.type} className="size-4" />
            <span className="truncate">Listening on {remote.name}</span>
          </span>
          {deviceId && (
            <button
              type="button"
              onClick={() => {
                const outcome = client.transfer(deviceId);
                if (outcome === "unsent") useUIStore.getState().showError(transferFailedMessage);
              }}
              className="shrink-0 rounded-full bg-[rgb(0_0_0/0.15)] px-3 py-0.5 text-xs font-bold outline-none hover:bg-[rgb(0_0_0/0.25)] focus-visible:ring-2 focus-visible:ring-[#0b0b0b]"
            >
              Play on this device
            </button>
          )}
        </div>
      </motion.div>
    );
  }
  return <AnimatePresence initial={false}>{content}</AnimatePresence>;
}
