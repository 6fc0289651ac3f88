import { Switch } from "@/design";
import { useAudioEffectsStore } from "@/features/player";
import { SectionHeading, SettingRow } from "./SettingsSection";

/** The sound panel under the appearance editor: turns the sound effects on and off. */
export function SoundSettings() {
  const enabled = useAudioEffectsStore((state) => state.effects.enabled);
  const update = useAudioEffectsStore((state) => state.update);
  return (
    <section aria-labelledby="sound-heading">
      <SectionHeading id="sound-heading" title="Sound" line="Shape how Tarvello sounds on this account." />
      <SettingRow label="Sound effects" hint="Equalizer, tone and loudness settings.">
        <Switch aria-label="Sound effects" checked={enabled} onCheckedChange={(next) => update({ enabled: next })} />
      </SettingRow>
    </section>
  );
}
