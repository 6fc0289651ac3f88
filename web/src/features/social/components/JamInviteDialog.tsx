import { Laptop, Speaker } from "lucide-react";
import { useEffect, useId, useRef, useState, useTransition } from "react";
import type { JamInvite, JamPlaybackMode } from "@/api/contracts";
import { cn, useAppNavigate } from "@/design";
import { useUIStore } from "@/features/notify";
import { jamBindingFromSeed, usePlayerStore } from "@/features/player";
import { useJoinJam } from "../api/jamMembership";
import { jamInviteMessage } from "../jam/jamActions";
import { InviteOverlay } from "./InviteOverlay";

/** Joining from an invitation: where the jam should play, then join. */
export function JamInviteDialog({ invite }: { invite: Pick<JamInvite, "joinCode" | "hostDisplayName" | "hostAvatarUrl"> }) {
  const [mode, setMode] = useState<JamPlaybackMode>("local");
  const [pending, startTransition] = useTransition();
  const { replace } = useAppNavigate();
  const joinJam = useJoinJam();
  const ids = useId();
  const firstChoice = useRef<HTMLInputElement>(null);
  useEffect(() => firstChoice.current?.focus(), []);
  const host = invite.hostDisplayName;
  const options = [
    { value: "local" as const, title: "Continue on this computer", hint: "Choose if you're joining remotely", Icon: Laptop },
    { value: "remote" as const, title: `Play from ${host}'s speaker`, hint: "Choose if you're joining in person", Icon: Speaker },
  ];

  const join = () => {
    startTransition(async () => {
      const result = await joinJam.mutateAsync({ joinCode: invite.joinCode, playbackMode: mode });
      if (!result.ok) {
        useUIStore.getState().showError(jamInviteMessage(result.reason));
        return;
      }
      usePlayerStore.getState().bindJam(jamBindingFromSeed(result.seed));
      replace("/jam");
    });
  };

  return (
    <InviteOverlay>
      <div role="dialog" aria-modal="true" aria-labelledby={`${ids}-title`} className="liquid-chrome flex w-full max-w-md 2xl:max-w-lg 2xl:p-10 flex-col gap-5 rounded-3xl p-8">
        <div className="flex flex-col items-center gap-3 text-center">
          {invite.hostAvatarUrl ? (
            <img src={invite.hostAvatarUrl} alt="" width={56} height={56} className="h-14 w-14 rounded-full object-cover" />
          ) : (
            <span aria-hidden="true" className="flex h-14 w-14 items-center justify-center rounded-full bg-brand/30 text-feature font-bold text-textBright">
              {(host.trim()[0] ?? "?").toUpperCase()}
            </span>
          )}
          <h1 id={`${ids}-title`} className="text-feature font-bold text-textBright">
            Join {host}'s Jam
          </h1>
        </div>
        <fieldset className="flex flex-col gap-2">
          <legend className="sr-only">Where should this Jam play?</legend>
          {options.map(({ value, title, hint, Icon }) => (
            <label
              key={value}
              className={cn(
                "flex cursor-pointer items-center gap-3 rounded-2xl border p-3 has-[:focus-visible]:outline-2 has-[:focus-visible]:outline-brand",
                mode === value ? "border-brand bg-brand/10" : "border-white/10 hover:bg-white/6",
              )}
            >
              <input
                ref={value === "local" ? firstChoice : undefined}
                type="radio"
                name={`${ids}-mode`}
                value={value}
                checked={mode === value}
                onChange={() => setMode(value)}
                className="sr-only"
              />
              <Icon className="h-6 w-6 shrink-0 text-textBright" aria-hidden="true" />
              <span className="flex flex-col">
                <span className="font-semibold text-textBright">{title}</span>
                <span className="text-caption text-textMuted">{hint}</span>
              </span>
            </label>
          ))}
        </fieldset>
        <div className="flex justify-end gap-3">
          <button
            type="button"
            onClick={() => replace("/home")}
            className="rounded-full border border-white/20 px-5 py-2 font-semibold text-textBright hover:bg-white/8 focus-visible:outline-2 focus-visible:outline-brand"
          >
            Not now
          </button>
          <button
            type="button"
            disabled={pending}
            onClick={join}
            className="rounded-full bg-brand px-5 py-2 font-bold text-black disabled:opacity-60 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand"
          >
            {pending ? "Joining…" : "Join"}
          </button>
        </div>
        <p className="text-small text-textDim">People in the Jam will see your username, profile picture, and suggested songs based on your taste profile.</p>
      </div>
    </InviteOverlay>
  );
}
