import { Lock } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import type { ListeningPrivacy, PrivacyLevel } from "@/api/contracts";
import { cn } from "@/design";
import { useUIStore } from "@/features/notify";
import { listeningPrivacyQuery, useUpdateListeningPrivacy } from "../api/listeningPrivacy";

const levels: readonly { value: PrivacyLevel; label: string }[] = [
  { value: "public", label: "Everyone" },
  { value: "followers", label: "Followers" },
  { value: "friends", label: "Friends" },
  { value: "private", label: "Only me" },
];

const settings: readonly { key: keyof ListeningPrivacy; label: string }[] = [
  { key: "listeningActivity", label: "What you play now, and your Jams" },
  { key: "recentlyPlayed", label: "What you played recently" },
];

/** The user's own listening privacy: loaded when first opened, each choice saved at once. */
export function PrivacyMenu() {
  const [open, setOpen] = useState(false);
  const [privacy, setPrivacy] = useState<ListeningPrivacy | null>(null);
  const loading = useRef(false);
  const root = useRef<HTMLDivElement>(null);
  const panelId = useId();
  const queryClient = useQueryClient();
  const updatePrivacy = useUpdateListeningPrivacy();

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const toggle = () => {
    const opening = !open;
    setOpen(opening);
    if (!opening || privacy !== null || loading.current) return;
    loading.current = true;
    void queryClient.fetchQuery(listeningPrivacyQuery).then(
      (answer) => {
        loading.current = false;
        setPrivacy(answer);
      },
      () => {
        loading.current = false;
        useUIStore.getState().showError("Couldn't load your privacy settings.");
      },
    );
  };

  const choose = async (key: keyof ListeningPrivacy, value: PrivacyLevel) => {
    if (!privacy || privacy[key] === value) return;
    const previous = privacy;
    setPrivacy({ ...privacy, [key]: value });
    const result = await updatePrivacy.mutateAsync({ [key]: value });
    if (result.ok) {
      setPrivacy(result.value);
    } else {
      setPrivacy(previous);
      useUIStore.getState().showError("Couldn't save that. Try again.");
    }
  };

  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={panelId}
        onClick={toggle}
        className="inline-flex items-center gap-2 rounded-full border border-white/15 px-3 py-1.5 text-caption font-semibold text-textBase hover:bg-white/8 focus-visible:outline-2 focus-visible:outline-brand"
      >
        <Lock className="h-4 w-4" aria-hidden="true" /> Your privacy
      </button>
      {open && (
        <div
          id={panelId}
          role="dialog"
          aria-label="Who sees your listening"
          className="liquid-chrome absolute right-0 z-20 mt-2 flex w-80 flex-col gap-4 rounded-2xl p-4"
        >
          <div>
            <p className="font-bold text-textBright">Who sees your listening</p>
            <p className="text-caption text-textMuted">Friends are people you both added. Followers follow you.</p>
          </div>
          {privacy === null ? (
            <div data-testid="privacy-loading" className="h-24 rounded-xl bg-white/8 motion-safe:animate-pulse" />
          ) : (
            settings.map(({ key, label }) => (
              <fieldset key={key} className="flex flex-col gap-2">
                <legend className="mb-1 text-caption font-semibold text-textBase">{label}</legend>
                <div role="radiogroup" aria-label={label} className="grid grid-cols-2 gap-1">
                  {levels.map((level) => {
                    const checked = privacy[key] === level.value;
                    return (
                      <button
                        key={level.value}
                        type="button"
                        role="radio"
                        aria-checked={checked}
                        onClick={() => void choose(key, level.value)}
                        className={cn(
                          "rounded-full px-3 py-1 text-caption focus-visible:outline-2 focus-visible:outline-brand",
                          checked ? "bg-brand font-bold text-black" : "bg-white/8 text-textBase hover:bg-white/15",
                        )}
                      >
                        {level.label}
                      </button>
                    );
                  })}
                </div>
              </fieldset>
            ))
          )}
        </div>
      )}
    </div>
  );
}
