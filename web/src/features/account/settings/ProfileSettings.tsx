import { Camera, Loader2 } from "lucide-react";
import { useEffect, useId, useState, type FormEvent } from "react";
import { serviceOrigin } from "@/api";
import { useProfileQuery } from "@/features/social";
import { FormMessage, inputClassName } from "@/design/FormMessage";
import { SpotlightCard } from "@/design/SpotlightCard";
import { useMarkProfileChanged, useUpdateProfile } from "../api/updateProfile";
import { useImageSlotUpload } from "@/features/library";
import { normaliseHandle } from "../handles";
import { useHandleAvailability } from "../hooks/useHandleAvailability";

export interface ProfileData {
  displayName: string;
  handle: string | null;
  avatarUrl: string | null;
  bannerUrl: string | null;
  bio: string | null;
}

export const savedNoticeMs = 3000;

function profileAddress(handle: string): string {
  return `${new URL(serviceOrigin).host}/user/${handle}`;
}

/** Shows a success notice for three seconds. */
export function useSavedNotice(): [boolean, () => void] {
  const [saved, setSaved] = useState(false);
  useEffect(() => {
    if (!saved) return;
    const timer = window.setTimeout(() => setSaved(false), savedNoticeMs);
    return () => window.clearTimeout(timer);
  }, [saved]);
  return [saved, () => setSaved(true)];
}

export function ProfileSettings({ profile }: { profile: ProfileData }) {
  const markProfileChanged = useMarkProfileChanged();
  const updateProfile = useUpdateProfile();
  const [avatarUrl, setAvatarUrl] = useState(profile.avatarUrl);
  const [bannerUrl, setBannerUrl] = useState(profile.bannerUrl);
  const [currentHandle, setCurrentHandle] = useState(profile.handle ?? "");
  const [handleInput, setHandleInput] = useState(profile.handle ?? "");
  const [bio, setBio] = useState(profile.bio ?? "");
  // The account record has no bio: the field shows the one the public profile holds, and an
  // untouched field is never sent, so a save can never wipe a bio this tab did not load.
  const [bioEdited, setBioEdited] = useState(false);
  const storedBio = useProfileQuery(currentHandle).data?.bio ?? null;
  const shownBio = bioEdited ? bio : (storedBio ?? bio);
  const [saving, setSaving] = useState(false);
  const [saved, showSaved] = useSavedNotice();
  const [error, setError] = useState<string | null>(null);
  const availability = useHandleAvailability(handleInput, currentHandle);
  const statusId = useId();

  const avatar = useImageSlotUpload({ slot: "avatar", frame: false, onChange: (url) => (setAvatarUrl(url), markProfileChanged()) });
  const banner = useImageSlotUpload({ slot: "banner", frame: false, onChange: (url) => (setBannerUrl(url), markProfileChanged()) });

  const normalised = normaliseHandle(handleInput);
  const statusText =
    availability.state === "checking"
      ? "Checking…"
      : availability.state === "available"
        ? `@${normalised} is available`
        : availability.state === "unavailable"
          ? availability.message
          : availability.state === "yours"
            ? profileAddress(currentHandle)
            : "";

  async function save(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    // Read the form now: the event is not ours any more once the save has started.
    const form = new FormData(event.currentTarget);
    setSaving(true);
    setError(null);
    try {
      const result = await updateProfile.mutateAsync(form);
      if ("success" in result) {
        setCurrentHandle(normalised);
        showSaved();
      } else {
        setError(result.error || "Failed to update profile.");
      }
    } catch {
      setError("An unexpected error occurred.");
    } finally {
      setSaving(false);
    }
  }

  const initial = (profile.displayName.trim()[0] ?? "U").toUpperCase();
  return (
    <SpotlightCard>
      <div
        className="relative h-40 bg-cover bg-center"
        style={bannerUrl ? { backgroundImage: `url("${encodeURI(bannerUrl)}")` } : { background: "linear-gradient(135deg, rgb(var(--tar-neutral-800)), rgb(var(--tar-neutral-950)))" }}
      >
        <div className="absolute top-3 right-3 flex gap-2">
          <button type="button" onClick={banner.choose} disabled={banner.busy} className="rounded-full bg-[rgb(0_0_0/0.6)] px-3 py-1.5 text-xs font-semibold text-[#fff] outline-none focus-visible:ring-2 focus-visible:ring-brandBright">
            {banner.busy ? <Loader2 aria-label="Working" className="h-4 w-4 animate-spin" /> : bannerUrl ? "Change banner" : "Add banner"}
          </button>
          {bannerUrl && (
            <button type="button" onClick={() => void banner.remove()} disabled={banner.busy} className="rounded-full bg-[rgb(0_0_0/0.6)] px-3 py-1.5 text-xs font-semibold text-[#fff] outline-none focus-visible:ring-2 focus-visible:ring-brandBright">
              Remove banner
            </button>
          )}
        </div>
        {banner.elements}
      </div>
      <div className="px-6 pb-6">
        <div className="-mt-12 flex items-end gap-4">
          {/* The avatar overlaps the banner: its fill is opaque, or the banner shows through and hides the letter. */}
          <button
            type="button"
            onClick={avatar.choose}
            disabled={avatar.busy}
            aria-label={avatarUrl ? "Change profile picture" : "Add profile picture"}
            className="group relative h-24 w-24 overflow-hidden rounded-full bg-neutral-800 ring-4 ring-[rgb(12_13_18)] outline-none in-data-[theme=light]:ring-[rgb(255_255_255)] focus-visible:ring-brandBright"
          >
            {avatarUrl ? <img src={avatarUrl} alt="" className="h-full w-full object-cover" /> : <span className="text-3xl font-bold">{initial}</span>}
            <span className="absolute inset-0 flex items-center justify-center bg-black/50 opacity-0 transition-opacity group-hover:opacity-100 group-focus-visible:opacity-100">
              {avatar.busy ? <Loader2 aria-hidden="true" className="h-6 w-6 animate-spin" /> : <Camera aria-hidden="true" className="h-6 w-6" />}
            </span>
          </button>
          {avatarUrl && (
            <button type="button" onClick={() => void avatar.remove()} disabled={avatar.busy} className="text-sm text-textMuted underline outline-none hover:text-textBase focus-visible:ring-2 focus-visible:ring-brandBright">
              Remove picture
            </button>
          )}
          <FormMessage message={avatar.error ?? banner.error} className="flex-1" />
          {avatar.elements}
        </div>
        <form onSubmit={(event) => void save(event)} className="mt-6 flex flex-col gap-4" noValidate>
          <FormMessage message={error} />
          <FormMessage message={saved ? "Profile updated!" : null} tone="success" />
          <label className="flex flex-col gap-1.5 text-sm font-semibold">
            Display Name
            <input name="displayName" required defaultValue={profile.displayName} className={inputClassName()} />
          </label>
          <label className="flex flex-col gap-1.5 text-sm font-semibold">
            Username
            <input
              name="handle"
              required
              autoCapitalize="none"
              autoComplete="off"
              spellCheck={false}
              value={handleInput}
              onChange={(event) => setHandleInput(event.target.value)}
              aria-invalid={availability.state === "unavailable"}
              aria-describedby={statusId}
              className={inputClassName(availability.state === "unavailable")}
            />
          </label>
          <p id={statusId} aria-live="polite" className="-mt-2 min-h-5 text-xs text-textMuted">
            {statusText}
          </p>
          <label className="flex flex-col gap-1.5 text-sm font-semibold">
            Bio
            <textarea
              name={bioEdited ? "bio" : undefined}
              rows={3}
              value={shownBio}
              placeholder="Tell the world about yourself..."
              onChange={(event) => {
                setBio(event.target.value);
                setBioEdited(true);
              }}
              className={`${inputClassName()} h-auto py-3`}
            />
          </label>
          <div>
            <button
              type="submit"
              disabled={saving || availability.state === "checking" || availability.state === "unavailable"}
              className="rounded-full bg-textBase px-6 py-2.5 text-sm font-bold text-black outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50"
            >
              Save Profile
            </button>
          </div>
        </form>
      </div>
    </SpotlightCard>
  );
}
