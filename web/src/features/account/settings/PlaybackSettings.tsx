import { useEffect, useRef, useState } from "react";
import type { PlaybackPreferencesPatch, UserPreferences } from "@/api/contracts";
import { Switch } from "@/design";
import { SpotlightCard } from "@/design/SpotlightCard";
import { usePlayerStore, type PlayerState } from "@/features/player";
import { SectionHeading, SettingRow } from "./SettingsSection";
import { SettingSlider } from "./SettingSlider";

export const sliderSaveDelayMs = 600;

type Playback = Required<PlaybackPreferencesPatch>;
type SwitchField = "autoplay" | "gaplessPlayback" | "volumeNormalization" | "autoResume" | "rememberQueue";
type SliderField = "crossfadeSeconds" | "defaultVolume";

const switches: readonly { field: SwitchField; label: string; hint: string }[] = [
  { field: "autoplay", label: "Autoplay", hint: "Automatically continue playing when the current queue finishes." },
  { field: "gaplessPlayback", label: "Gapless Playback", hint: "Reduce silence between consecutive tracks." },
  { field: "volumeNormalization", label: "Normalize Volume", hint: "Keep perceived loudness more consistent between tracks." },
  { field: "autoResume", label: "Auto-Resume", hint: "Resume your previous listening position when returning." },
  { field: "rememberQueue", label: "Remember Queue", hint: "Restore your queue when you reopen Tarvello." },
];

/** The player's own values, for an account that has no stored preferences yet. */
function fromPlayer(player: PlayerState): Playback {
  return {
    autoplay: player.autoplay,
    crossfadeSeconds: Math.round(player.crossfadeDurationMs / 1000),
    gaplessPlayback: player.gaplessPlayback,
    volumeNormalization: player.volumeNormalization,
    defaultVolume: Math.round(player.volume * 100),
    autoResume: player.autoResume,
    rememberQueue: player.rememberQueue,
  };
}

function pick(preferences: UserPreferences): Playback {
  const { autoplay, crossfadeSeconds, gaplessPlayback, volumeNormalization, defaultVolume, autoResume, rememberQueue } = preferences;
  return { autoplay, crossfadeSeconds, gaplessPlayback, volumeNormalization, defaultVolume, autoResume, rememberQueue };
}

function formOf(fields: Partial<Playback>): FormData {
  const form = new FormData();
  for (const [field, value] of Object.entries(fields)) form.append(field, String(value));
  return form;
}

async function send(fields: Partial<Playback>) {
  const { updatePreferencesAction } = await import("../actions");
  return updatePreferencesAction(formOf(fields));
}

const pickFields = (preferences: Playback, fields: Iterable<keyof Playback>): Partial<Playback> =>
  Object.fromEntries([...fields].map((field) => [field, preferences[field]]));

export function PlaybackSettings({ initialPreferences }: { initialPreferences: UserPreferences | null }) {
  const [preferences, setPreferences] = useState<Playback>(() =>
    initialPreferences ? pick(initialPreferences) : fromPlayer(usePlayerStore.getState()),
  );
  const [savingSwitch, setSavingSwitch] = useState(false);
  const hydrate = usePlayerStore((state) => state.hydratePreferences);
  // The values as last set, read when a save leaves; a save built earlier would carry stale
  // copies of the other fields and undo their later changes at the service.
  const latest = useRef(preferences);
  // An account without stored preferences gets all seven with its first save.
  const unsaved = useRef(initialPreferences === null);
  const pendingSliders = useRef(new Set<SliderField>());
  const sliderTimer = useRef<number | undefined>(undefined);

  function save(fields: Iterable<keyof Playback>) {
    const sent = unsaved.current ? latest.current : pickFields(latest.current, fields);
    unsaved.current = false;
    return send(sent);
  }

  function flushSliders() {
    window.clearTimeout(sliderTimer.current);
    if (pendingSliders.current.size === 0) return;
    const fields = [...pendingSliders.current];
    pendingSliders.current.clear();
    // A failed slider save stays silent: the value stays in the tab and in the player.
    void save(fields).catch(() => undefined);
  }

  // Leaving the tab sends a slider's waiting save at once rather than dropping it.
  const flushOnUnmount = useRef(flushSliders);
  flushOnUnmount.current = flushSliders;
  useEffect(() => () => flushOnUnmount.current(), []);

  function set(field: keyof Playback, value: boolean | number) {
    latest.current = { ...latest.current, [field]: value };
    setPreferences((current) => ({ ...current, [field]: value }));
    hydrate({ [field]: value });
  }

  async function toggle(field: SwitchField) {
    const previous = latest.current[field];
    set(field, !previous);
    setSavingSwitch(true);
    let failed: boolean;
    try {
      failed = "error" in (await save([field]));
    } catch {
      failed = true;
    }
    // Only this switch goes back: changes made meanwhile to other fields stand.
    if (failed) set(field, previous);
    setSavingSwitch(false);
  }

  function slide(field: SliderField, value: number) {
    set(field, value);
    pendingSliders.current.add(field);
    window.clearTimeout(sliderTimer.current);
    sliderTimer.current = window.setTimeout(flushSliders, sliderSaveDelayMs);
  }

  const switchRow = (index: number) => {
    const { field, label, hint } = switches[index];
    return (
      <SettingRow key={field} label={label} hint={hint}>
        <Switch aria-label={label} checked={preferences[field]} onCheckedChange={() => void toggle(field)} />
      </SettingRow>
    );
  };

  return (
    <SpotlightCard className="p-6">
      <SectionHeading title="Playback Settings" line="Manage how audio is played and transitioned." busy={savingSwitch} />
      <div className="divide-y divide-white/6">
        {switchRow(0)}
        <SettingSlider
          label="Crossfade"
          value={preferences.crossfadeSeconds}
          min={0}
          max={12}
          step={1}
          display={`${preferences.crossfadeSeconds}s`}
          hint="Overlap tracks to eliminate silence."
          onChange={(value) => slide("crossfadeSeconds", value)}
        />
        {switchRow(1)}
        {switchRow(2)}
        <SettingSlider
          label="Default Volume"
          value={preferences.defaultVolume}
          min={0}
          max={100}
          step={1}
          display={`${preferences.defaultVolume}%`}
          onChange={(value) => slide("defaultVolume", value)}
        />
        {switchRow(3)}
        {switchRow(4)}
      </div>
    </SpotlightCard>
  );
}
