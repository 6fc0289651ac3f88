import { AnimatePresence, motion, useReducedMotion } from "framer-motion";
import { Music } from "lucide-react";
import { useEffect, useRef, useState, useTransition, type CSSProperties } from "react";
import { resolveArtworkUrl } from "@/api";
import type { DiscordSettings } from "@/api/contracts";
import { cn, Switch, useAppNavigate } from "@/design";
import { SpotlightCard } from "@/design/SpotlightCard";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { useRemoveDiscordConnection, useSetDiscordSharing } from "../api/discordConnection";
import { startDiscordConnection } from "../connect/connections";
import {
  discordColour,
  discordConnectMessage,
  discordDisconnectMessages,
  discordSharingMessages,
  disconnectConfirmMs,
  formatClock,
  previewArtworkUrl,
} from "./connectionsTab";
import { SectionHeading, SettingRow } from "./SettingsSection";

/** What the account screen's callback listener last heard of a Discord connection. */
export interface ConnectFlash {
  connected: boolean;
  error: string | null;
}

export const noFlash: ConnectFlash = { connected: false, error: null };

// Results already reported, so that returning to the tab does not report one again.
const reportedFlashes = new WeakSet<ConnectFlash>();

export function DiscordMark({ className, style }: { className?: string; style?: CSSProperties }) {
  return (
    <svg viewBox="0 0 24 24" fill="currentColor" aria-hidden="true" className={className} style={style}>
      <path d="M19.3 5.3A16.6 16.6 0 0 0 15.2 4l-.5 1a15.4 15.4 0 0 0-5.4 0l-.5-1a16.5 16.5 0 0 0-4.1 1.3C2.1 9.2 1.4 13 1.7 16.8A16.7 16.7 0 0 0 6.8 19.4l1.1-1.8a10.8 10.8 0 0 1-1.7-.8l.4-.3a11.8 11.8 0 0 0 10.8 0l.4.3a10.8 10.8 0 0 1-1.7.8l1.1 1.8a16.6 16.6 0 0 0 5.1-2.6c.4-4.4-.7-8.2-3-11.5ZM8.7 14.5c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2Zm6.6 0c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2Z" />
    </svg>
  );
}

export function DiscordSharingBadge({ sharing, live }: { sharing: boolean; live: boolean }) {
  const reduceMotion = useReducedMotion();
  if (sharing && live) {
    return (
      <span className="inline-flex items-center gap-1.5 rounded-full bg-brand/15 px-2.5 py-1 text-xs font-semibold text-brandBright">
        <span className={cn("h-2 w-2 rounded-full bg-brandBright", !reduceMotion && "animate-pulse")} aria-hidden="true" />
        Live on Discord
      </span>
    );
  }
  return (
    <span className={cn("inline-flex rounded-full px-2.5 py-1 text-xs font-semibold", sharing ? "bg-white/10 text-textBase" : "bg-white/6 text-textMuted")}>
      {sharing ? "Sharing on" : "Sharing off"}
    </span>
  );
}

function DiscordActivityPreview({ sharing }: { sharing: boolean }) {
  const track = usePlayerStore((state) => state.nowPlaying);
  const isPlaying = usePlayerStore((state) => state.isPlaying);
  const progress = usePlayerStore((state) => state.progress);
  const duration = usePlayerStore((state) => state.duration);
  const total = duration > 0 ? duration : (track?.durationMs ?? 0);
  const elapsed = total > 0 ? Math.min(Math.max(0, progress), total) : Math.max(0, progress);
  const fraction = total > 0 ? Math.min(1, elapsed / total) : 0;
  const artwork = previewArtworkUrl(track?.artworkUrl);
  const note = !sharing ? "Sharing is off, so Discord won't show this." : track && !isPlaying ? "Paused. Discord hides your activity until you resume." : null;
  return (
    <div className="mt-4 flex flex-col gap-2">
      <p className="text-xs font-semibold tracking-wide text-textMuted uppercase">Preview</p>
      {/* Discord's own dark card in either theme, with the dark palette inside it. */}
      <div className="on-media rounded-[14px] bg-[#111214] p-4 text-white ring-1 ring-white/8">
        <p className="mb-3 flex items-center gap-2 text-xs font-bold">
          <img src="/marketing/tarvello-icon.png" alt="" width={16} height={16} className="h-4 w-4 rounded-[4px]" />
          Listening to Tarvello
        </p>
        {track ? (
          <div className={cn("flex gap-4", sharing && !isPlaying && "opacity-60")}>
            {artwork ? (
              <img src={resolveArtworkUrl(artwork)} alt="" className="h-20 w-20 shrink-0 rounded-[8px] object-cover md:h-24 md:w-24" />
            ) : (
              <div className="flex h-20 w-20 shrink-0 items-center justify-center rounded-[8px] bg-white/8 md:h-24 md:w-24">
                <Music aria-hidden="true" className="h-8 w-8 text-white/50" />
              </div>
            )}
            <div className="flex min-w-0 flex-1 flex-col justify-center gap-1">
              <p className="truncate text-sm font-semibold">{track.title}</p>
              <p className="truncate text-xs text-white/70">{track.artists.map((artist) => artist.name).join(", ")}</p>
              <div className="mt-1 flex items-center gap-2 text-[11px] text-white/70 tabular-nums">
                <span>{formatClock(elapsed)}</span>
                <div
                  role="progressbar"
                  aria-label="Track progress"
                  aria-valuemin={0}
                  aria-valuemax={Math.floor(total / 1000)}
                  aria-valuenow={Math.floor(elapsed / 1000)}
                  className="h-1 flex-1 overflow-hidden rounded-full bg-white/15"
                >
                  <div className="h-full rounded-full bg-white" style={{ width: `${fraction * 100}%` }} />
                </div>
                <span>{total > 0 ? formatClock(total) : "--:--"}</span>
              </div>
            </div>
          </div>
        ) : (
          <div className="flex items-center gap-4">
            <div className="flex h-20 w-20 shrink-0 items-center justify-center rounded-[8px] bg-white/8">
              <Music aria-hidden="true" className="h-8 w-8 text-white/50" />
            </div>
            <div>
              <p className="text-sm font-semibold">Nothing playing</p>
              <p className="text-xs text-white/70">Start a track and it will show up here and on your Discord profile.</p>
            </div>
          </div>
        )}
      </div>
      {note && <p className="text-xs text-textMuted">{note}</p>}
    </div>
  );
}

export function DiscordConnectionSettings({ initialSettings, flash }: { initialSettings: DiscordSettings; flash: ConnectFlash }) {
  const { configured, connected, needsReconnect, sharingLive, username, avatarUrl } = initialSettings;
  const [sharing, setSharing] = useState(initialSettings.enabled);
  const [confirming, setConfirming] = useState(false);
  const [sharingPending, startSharing] = useTransition();
  const [disconnectPending, startDisconnect] = useTransition();
  const pending = sharingPending || disconnectPending;
  const navigate = useAppNavigate();
  const setDiscordSharing = useSetDiscordSharing();
  const removeDiscordConnection = useRemoveDiscordConnection();
  const reduceMotion = useReducedMotion();
  const flashShown = useRef(false);

  useEffect(() => setSharing(initialSettings.enabled), [initialSettings.enabled]);

  useEffect(() => {
    if (flashShown.current || reportedFlashes.has(flash) || (!flash.connected && flash.error === null)) return;
    flashShown.current = true;
    reportedFlashes.add(flash);
    const { showToast, showError } = useUIStore.getState();
    if (flash.error !== null) showError(discordConnectMessage(flash.error));
    else showToast("Discord connected. Your listening activity will now show up in real time.");
    navigate.replace("/account?tab=connections", { scroll: false });
  }, [flash, navigate]);

  useEffect(() => {
    if (!confirming) return;
    const timer = window.setTimeout(() => setConfirming(false), disconnectConfirmMs);
    return () => window.clearTimeout(timer);
  }, [confirming]);

  function changeSharing(next: boolean) {
    const previous = sharing;
    setSharing(next);
    startSharing(async () => {
      try {
        const result = await setDiscordSharing.mutateAsync(next);
        if (!result.ok) {
          setSharing(previous);
          useUIStore.getState().showError(discordSharingMessages[result.reason]);
        }
      } catch {
        setSharing(previous);
        useUIStore.getState().showError(discordSharingMessages.failed);
      }
    });
  }

  function pressDisconnect() {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    setConfirming(false);
    startDisconnect(async () => {
      try {
        const result = await removeDiscordConnection.mutateAsync();
        if (result.ok) {
          setSharing(false);
          useUIStore.getState().showToast("Discord disconnected. Your listening activity is no longer shared.");
        } else useUIStore.getState().showError(discordDisconnectMessages[result.reason]);
      } catch {
        useUIStore.getState().showError(discordDisconnectMessages.failed);
      }
    });
  }

  return (
    <SpotlightCard className="p-6">
      <div className="flex items-center gap-4">
        <div
          className="flex h-12 w-12 shrink-0 items-center justify-center rounded-[12px] ring-1"
          style={{ backgroundColor: `${discordColour}1A`, borderColor: `${discordColour}4D`, color: discordColour, ["--tw-ring-color" as string]: `${discordColour}4D` }}
        >
          <DiscordMark className="h-6 w-6" />
        </div>
        <div className="min-w-0 flex-1">
          <SectionHeading title="Discord" line="Show what you're listening to on your Discord profile." busy={pending} />
        </div>
      </div>

      <AnimatePresence initial={false}>
        {needsReconnect && !connected && (
          <motion.p
            role="status"
            initial={reduceMotion ? false : { opacity: 0, height: 0 }}
            animate={{ opacity: 1, height: "auto" }}
            exit={reduceMotion ? undefined : { opacity: 0, height: 0 }}
            className="mb-4 overflow-hidden rounded-[12px] bg-warning/10 px-4 py-3 text-sm text-warning"
          >
            Discord access expired or was removed. Reconnect to keep sharing your listening activity.
          </motion.p>
        )}
      </AnimatePresence>

      {connected ? (
        <div className="flex flex-wrap items-center gap-4 rounded-[14px] bg-white/4 p-4 ring-1 ring-white/8">
          {avatarUrl ? (
            <img src={resolveArtworkUrl(avatarUrl)} alt="" className="h-11 w-11 rounded-full object-cover" />
          ) : (
            <div className="flex h-11 w-11 items-center justify-center rounded-full text-white" style={{ backgroundColor: discordColour }}>
              <DiscordMark className="h-6 w-6" />
            </div>
          )}
          <div className="min-w-0 flex-1">
            <p className="truncate font-semibold">{username ?? "Discord account"}</p>
            <DiscordSharingBadge sharing={sharing} live={sharingLive} />
          </div>
          <button
            type="button"
            disabled={pending}
            onClick={pressDisconnect}
            className={cn(
              "rounded-full px-4 py-2 text-sm font-semibold ring-1 outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50",
              confirming ? "bg-negative/15 text-negative ring-negative/40" : "ring-white/15 hover:bg-white/6",
            )}
          >
            {confirming ? "Confirm disconnect" : "Disconnect Discord"}
          </button>
        </div>
      ) : configured ? (
        <div className="flex flex-wrap items-center justify-between gap-4">
          <p className="text-sm text-textMuted">Connect your Discord account to share what you're listening to, just like Spotify.</p>
          <button
            type="button"
            onClick={() => void startDiscordConnection()}
            className="inline-flex items-center gap-2 rounded-full px-5 py-2.5 text-sm font-semibold text-white outline-none hover:brightness-110 focus-visible:ring-2 focus-visible:ring-brandBright"
            style={{ backgroundColor: discordColour }}
          >
            <DiscordMark className="h-4 w-4" />
            {needsReconnect ? "Reconnect Discord" : "Connect Discord"}
          </button>
        </div>
      ) : (
        <div className="flex flex-wrap items-center justify-between gap-4">
          <p className="text-sm text-textMuted">Discord sharing isn't available right now. Check back soon.</p>
          <button type="button" disabled className="rounded-full bg-white/10 px-5 py-2.5 text-sm font-semibold text-textMuted">
            Connect Discord
          </button>
        </div>
      )}

      <div className="mt-4 border-t border-white/6 pt-2">
        <SettingRow label="Share listening activity on Discord" hint={connected ? "Show what you're listening to in real time." : "Connect Discord to turn this on."}>
          <Switch
            aria-label="Share listening activity on Discord"
            checked={connected && sharing}
            disabled={!connected || !configured || pending}
            onCheckedChange={changeSharing}
          />
        </SettingRow>
      </div>

      {connected && <DiscordActivityPreview sharing={sharing} />}
    </SpotlightCard>
  );
}

