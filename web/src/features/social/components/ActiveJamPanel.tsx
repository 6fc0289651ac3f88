import { Pause, Play, User, UserMinus } from "lucide-react";
import { useState, useTransition } from "react";
import { cn, Switch } from "@/design";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import type { ActiveJamSummary } from "../api/activeJamSummary";
import { useEndOrLeaveJam, useRemoveJamMember, useUpdateJamPermissions } from "../api/jamMembership";
import { jamStatusLabel } from "../jam/jamActions";
import { JamInvitePanel } from "./JamInvitePanel";

type PermissionKey = "guestsCanControlPlayback" | "guestsCanAddToQueue";

const permissionRows: readonly { key: PermissionKey; title: string; on: string; switchLabel: string }[] = [
  { key: "guestsCanControlPlayback", title: "Guest playback", on: "Everyone can control", switchLabel: "Allow guests to control playback" },
  { key: "guestsCanAddToQueue", title: "Guest queue", on: "Open to all", switchLabel: "Allow guests to manage the queue" },
];

const pill = "inline-flex items-center gap-1.5 rounded-full bg-white/8 px-3 py-1 text-caption font-semibold text-textBase";
const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function ActiveJamPanel({ jam }: { jam: ActiveJamSummary }) {
  const isHost = jam.role === "host";
  const [pending, startTransition] = useTransition();
  const [inviteOpen, setInviteOpen] = useState(true);
  const [pendingPermission, setPendingPermission] = useState<PermissionKey | null>(null);
  const [removing, setRemoving] = useState<ReadonlySet<string>>(new Set());
  const endOrLeaveJam = useEndOrLeaveJam();
  const updatePermissions = useUpdateJamPermissions();
  const removeJamMember = useRemoveJamMember();

  const endOrLeave = () => {
    startTransition(async () => {
      const result = await endOrLeaveJam.mutateAsync(isHost);
      const { showToast, showError } = useUIStore.getState();
      if (!result.ok) {
        showError(isHost ? "Could not end this Jam." : "Could not leave this Jam.");
        return;
      }
      // The binding goes first, so nothing of the jam plays on once the toast says it ended.
      usePlayerStore.getState().leaveJam();
      showToast(isHost ? "Jam ended" : "You left the Jam");
    });
  };

  const togglePermission = async (key: PermissionKey) => {
    setPendingPermission(key);
    const result = await updatePermissions.mutateAsync({ [key]: !jam[key] });
    setPendingPermission(null);
    if (!result.ok) useUIStore.getState().showError("Could not update Jam permissions.");
  };

  const removeMember = async (userId: string, displayName: string) => {
    setRemoving((current) => new Set(current).add(userId));
    const result = await removeJamMember.mutateAsync(userId);
    setRemoving((current) => {
      const next = new Set(current);
      next.delete(userId);
      return next;
    });
    const { showToast, showError } = useUIStore.getState();
    if (!result.ok) {
      showError(`Could not remove ${displayName}.`);
      return;
    }
    showToast(`${displayName} was removed from the Jam`);
  };

  return (
    <div className="flex flex-col gap-6">
      <section className="flex flex-col gap-4 rounded-3xl border border-white/8 bg-gradient-to-br from-brand/25 to-white/4 p-6">
        <div className="flex flex-wrap gap-2">
          <span className={cn(pill, "bg-brand text-black")}>
            <span aria-hidden="true" className="h-2 w-2 rounded-full bg-black motion-safe:animate-pulse" />
            Live
          </span>
          <span className={pill}>
            {jam.isPlaying ? <Play className="h-3.5 w-3.5" aria-hidden="true" /> : <Pause className="h-3.5 w-3.5" aria-hidden="true" />}
            {jamStatusLabel(jam.status)}
          </span>
          <span className={pill}>{jam.participantCount} listening</span>
        </div>
        <div>
          <h2 className="text-section font-bold text-textBright">{jam.name || "Your Jam"}</h2>
          <p className="text-caption text-textMuted">
            You are the {capitalise(jam.role)} of this room.
          </p>
        </div>
        <div className="flex flex-wrap gap-3">
          <button
            type="button"
            aria-expanded={inviteOpen}
            onClick={() => setInviteOpen((open) => !open)}
            className="rounded-full bg-brand px-5 py-2 font-bold text-black focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand"
          >
            Invite Friends
          </button>
          <button
            type="button"
            disabled={pending}
            onClick={endOrLeave}
            className="rounded-full border border-white/25 px-5 py-2 font-semibold text-textBright hover:bg-white/8 disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-brand"
          >
            {isHost ? "End Jam" : "Leave Jam"}
          </button>
        </div>
      </section>

      {inviteOpen && <JamInvitePanel joinCode={jam.joinCode} onDismiss={() => setInviteOpen(false)} />}

      <dl className="grid gap-3 rounded-3xl border border-white/8 bg-white/4 p-6 sm:grid-cols-3">
        <div className="flex flex-col gap-1">
          <dt className="text-caption text-textMuted">Join code</dt>
          <dd className="font-mono text-feature font-bold tracking-widest text-textBright">{jam.joinCode}</dd>
        </div>
        {permissionRows.map(({ key, title, on, switchLabel }) => (
          <div key={key} className="flex flex-col gap-1">
            <dt className="text-caption text-textMuted">{title}</dt>
            <dd className="flex items-center gap-3 font-semibold text-textBright">
              {jam[key] ? on : "Host only"}
              {isHost && (
                <Switch checked={jam[key]} onCheckedChange={() => void togglePermission(key)} disabled={pendingPermission === key} aria-label={switchLabel} />
              )}
            </dd>
          </div>
        ))}
      </dl>

      <section aria-labelledby="jam-members" className="flex flex-col gap-3">
        <h2 id="jam-members" className="text-feature font-bold text-textBright">
          In this Jam
        </h2>
        <ul className="flex flex-col gap-1">
          {jam.members.map((member) => (
            <li key={member.userId} className="flex items-center gap-3 rounded-xl px-2 py-2 hover:bg-white/4">
              <span className="relative shrink-0">
                {member.avatarUrl ? (
                  <img src={member.avatarUrl} alt="" className="h-10 w-10 rounded-full object-cover" />
                ) : (
                  <span aria-hidden="true" className="flex h-10 w-10 items-center justify-center rounded-full bg-white/10 text-textMuted">
                    <User className="h-5 w-5" />
                  </span>
                )}
                <span
                  aria-hidden="true"
                  className={cn("absolute bottom-0 right-0 h-3 w-3 rounded-full border-2 border-base", member.isConnected ? "bg-brand" : "bg-textDim")}
                />
              </span>
              <div className="min-w-0 flex-1">
                <p className="truncate font-semibold text-textBright">{member.displayName}</p>
                <p className="text-caption text-textMuted">
                  {member.userId === jam.hostUserId ? "Host" : "Guest"}
                  {!member.isConnected && " · Offline"}
                </p>
              </div>
              {isHost && member.userId !== jam.viewerId && (
                <button
                  type="button"
                  aria-label={`Remove ${member.displayName} from the Jam`}
                  disabled={removing.has(member.userId)}
                  onClick={() => void removeMember(member.userId, member.displayName)}
                  className="flex h-8 w-8 items-center justify-center rounded-full text-textMuted hover:bg-white/10 hover:text-negative disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-brand"
                >
                  <UserMinus className="h-4 w-4" aria-hidden="true" />
                </button>
              )}
            </li>
          ))}
        </ul>
      </section>
    </div>
  );
}
