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

function formOf(preferences: Playback): FormData {
  const form = new FormData();
  for (const [field, value] of Object.entries(preferences)) form.append(field, String(value));
  return form;
}

async function send(preferences: Playback) {
  const { updatePreferencesAction } = await import("../actions");
  return updatePreferencesAction(formOf(preferences));
}

export function PlaybackSettings({ initialPreferences }: { initialPreferences: UserPreferences | null }) {
  const [preferences, setPreferences] = useState<Playback>(() =>
    initialPreferences ? pick(initialPreferences) : fromPlayer(usePlayerStore.getState()),
  );
  const [savingSwitch, setSavingSwitch] = useState(false);
  const sliderTimer = useRef<number | undefined>(undefined);
  const hydrate = usePlayerStore((state) => state.hydratePreferences);

  useEffect(() => () => window.clearTimeout(sliderTimer.current), []);

  async function toggle(field: SwitchField) {
    const previous = preferences;
    const next = { ...previous, [field]: !previous[field] };
    setPreferences(next);
    hydrate({ [field]: next[field] });
    setSavingSwitch(true);
    let failed: boolean;
    try {
      failed = "error" in (await send(next));
    } catch {
      failed = true;
    }
    if (failed) {
      setPreferences(previous);
      hydrate({ [field]: previous[field] });
    }
    setSavingSwitch(false);
  }

  function slide(field: SliderField, value: number) {
    const next = { ...preferences, [field]: value };
    setPreferences(next);
    hydrate({ [field]: value });
    window.clearTimeout(sliderTimer.current);
    // A failed slider save stays silent: the value stays in the tab and in the player.
    sliderTimer.current = window.setTimeout(() => void send(next).catch(() => undefined), sliderSaveDelayMs);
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
