// The panel in which the user shapes the sound. Every change goes straight to the stores and
// is heard at once; the panel keeps only its two name fields and the advanced toggle.
import { ChevronDown, RotateCcw, Save, X } from "lucide-react";
import { useState, type FormEvent } from "react";
import { cn, Switch } from "@/design";
import { builtInPresets, effectLimits, type AudioEffects, type LoudnessTarget, type SpatialMode } from "../audioEffects";
import { useAudioEffectsStore } from "../audioEffectsStore";
import { savePlaybackPreference } from "../playbackPreferences";
import { usePlayerStore } from "../playerStore";
import { EqualizerCurve, SegmentedControl, SliderRow } from "./soundControls";
import {
  formatBalance,
  formatBandGain,
  formatCrossfade,
  formatDb,
  formatFrequency,
  formatPercent,
  formatStereoWidth,
} from "./soundFormats";

export const spatialOptions: readonly { id: SpatialMode; label: string; hint: string }[] = [
  { id: "off", label: "Off", hint: "The sound as mixed." },
  { id: "crossfeed", label: "Crossfeed", hint: "For headphones: each ear hears a little of the other side, as with speakers." },
  { id: "room", label: "Room", hint: "The reflections of a small, warm room." },
  { id: "hall", label: "Hall", hint: "The long tail of a concert hall." },
];

export const normalizationTargets: readonly { id: LoudnessTarget; label: string }[] = [
  { id: "quiet", label: "Quiet" },
  { id: "normal", label: "Normal" },
  { id: "loud", label: "Loud" },
];

type NumberField = "bassDb" | "trebleDb" | "preampDb" | "balance" | "stereoWidth";

const effectSliders: readonly { label: string; field: NumberField; min: number; max: number; step: number; display: (v: number) => string; hint?: string }[] = [
  { label: "Bass", field: "bassDb", min: -12, max: 12, step: 0.5, display: formatDb },
  { label: "Treble", field: "trebleDb", min: -12, max: 12, step: 0.5, display: formatDb },
  { label: "Preamp", field: "preampDb", min: -12, max: 6, step: 0.5, display: formatDb, hint: "Lower it when boosting, to keep headroom." },
  { label: "Balance", field: "balance", min: -1, max: 1, step: 0.05, display: formatBalance },
  {
    label: "Stereo width",
    field: "stereoWidth",
    min: 0,
    max: 2,
    step: 0.05,
    display: formatStereoWidth,
    hint: "0 is mono, the middle as recorded, the right end extra wide.",
  },
];

const nameLimit = effectLimits.nameLength;

const savingTexts = { idle: "", saving: "Saving…", saved: "Saved to your account", failed: "Saved on this device only" } as const;

function Heading({ children }: { children: string }) {
  return <h3 className="text-sm font-bold uppercase tracking-wide text-textMuted">{children}</h3>;
}

function SwitchRow({ label, text, checked, onChange }: { label: string; text: string; checked: boolean; onChange: (next: boolean) => void }) {
  return (
    <div className="flex items-center justify-between gap-6">
      <div className="min-w-0">
        <div className="text-sm font-semibold">{label}</div>
        <p className="mt-0.5 text-xs text-textMuted">{text}</p>
      </div>
      <Switch aria-label={label} checked={checked} onCheckedChange={onChange} />
    </div>
  );
}

/** A name field with a save button, cut to the name limit as typed. */
function NameForm({ name, placeholder, full, onSave }: { name: string; placeholder: string; full: boolean; onSave: (name: string) => boolean }) {
  const [text, setText] = useState("");
  const trimmed = text.trim();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === "" || full) return;
    if (onSave(trimmed)) setText("");
  };
  return (
    <form onSubmit={submit} className="flex gap-2">
      <input
        aria-label={name}
        placeholder={placeholder}
        value={text}
        maxLength={nameLimit}
        onChange={(event) => setText(event.target.value.slice(0, nameLimit))}
        className="focus-ring min-w-0 flex-1 rounded-full bg-white/6 px-4 py-2 text-sm placeholder:text-textMuted"
      />
      <button
        type="submit"
        disabled={trimmed === "" || full}
        className="focus-ring inline-flex items-center gap-1.5 rounded-full bg-white/10 px-4 py-2 text-sm font-semibold transition-colors hover:bg-white/15 disabled:cursor-not-allowed disabled:opacity-40"
      >
        <Save size={14} aria-hidden="true" /> Save
      </button>
    </form>
  );
}

function Chip({ label, pressed, onPress, onDelete, deleteLabel }: { label: string; pressed?: boolean; onPress: () => void; onDelete?: () => void; deleteLabel?: string }) {
  return (
    <span className={cn("inline-flex items-center rounded-full text-sm", pressed ? "bg-brandBright text-black" : "bg-white/8 text-textBase")}>
      <button type="button" aria-pressed={pressed} onClick={onPress} className="focus-ring rounded-full px-3 py-1.5 font-semibold">
        {label}
      </button>
      {onDelete && (
        <button type="button" aria-label={deleteLabel} onClick={onDelete} className="focus-ring -ml-1 mr-1 rounded-full p-1 opacity-70 hover:opacity-100">
          <X size={12} aria-hidden="true" />
        </button>
      )}
    </span>
  );
}

export function SoundSettings({ compact = false }: { compact?: boolean }) {
  const effects = useAudioEffectsStore((s) => s.effects);
  const customPresets = useAudioEffectsStore((s) => s.customPresets);
  const profiles = useAudioEffectsStore((s) => s.profiles);
  const saving = useAudioEffectsStore((s) => s.saving);
  const volumeNormalization = usePlayerStore((s) => s.volumeNormalization);
  const crossfadeDurationMs = usePlayerStore((s) => s.crossfadeDurationMs);
  const [advancedOpen, setAdvancedOpen] = useState(false);

  const store = () => useAudioEffectsStore.getState();
  // Every effect control but the normalisation target switches the effects on.
  const change = (partial: Partial<AudioEffects>) => store().update({ ...partial, enabled: true });
  const spatial = spatialOptions.find((option) => option.id === effects.spatial) ?? spatialOptions[0]!;
  const crossfadeSeconds = Math.round(crossfadeDurationMs / 1000);

  return (
    <div className={cn("flex flex-col", compact ? "gap-5" : "gap-8")}>
      <header className="flex items-start justify-between gap-6">
        <div>
          <h2 className="text-xl font-bold">Equalizer</h2>
          <p className="mt-1 text-sm text-textMuted">
            Changes are heard right away, on the web and in the desktop apps, and follow you to your phone.
          </p>
        </div>
        <Switch aria-label="Equalizer and effects" checked={effects.enabled} onCheckedChange={(enabled) => store().update({ enabled })} />
      </header>

      <EqualizerCurve />

      <div role="group" aria-label="Equalizer bands" className="grid grid-cols-10 gap-1">
        {effects.bands.map((band, index) => {
          const frequency = formatFrequency(band.frequency);
          return (
            <div key={index} className="flex flex-col items-center gap-1 text-xs tabular-nums">
              <span className="text-textMuted">{formatBandGain(band.gainDb)}</span>
              <input
                type="range"
                min={-12}
                max={12}
                step={0.5}
                value={band.gainDb}
                aria-label={`${frequency} Hz band`}
                aria-orientation="vertical"
                // WebKitGTK keeps range inputs horizontal whatever their writing mode; it draws
                // them upright with its own vertical slider appearance.
                onChange={(event) => store().setBand(index, { gainDb: Number(event.target.value) })}
                onDoubleClick={() => store().setBand(index, { gainDb: 0 })}
                className="focus-ring h-28 w-5 cursor-pointer accent-brandBright [direction:rtl] [writing-mode:vertical-lr] [-webkit-appearance:slider-vertical]"
              />
              <span className="text-textMuted">{frequency}</span>
            </div>
          );
        })}
      </div>

      <section className="flex flex-col gap-3">
        <Heading>Presets</Heading>
        <div className="flex flex-wrap gap-2">
          {builtInPresets.map((preset) => (
            <Chip key={preset.id} label={preset.name} pressed={effects.enabled && effects.presetId === preset.id} onPress={() => store().applyPreset(preset.id)} />
          ))}
          {customPresets.map((preset) => (
            <Chip
              key={preset.id}
              label={preset.name}
              pressed={effects.enabled && effects.presetId === preset.id}
              onPress={() => store().applyPreset(preset.id)}
              onDelete={() => store().deletePreset(preset.id)}
              deleteLabel={`Delete preset ${preset.name}`}
            />
          ))}
        </div>
        <NameForm
          name="New preset name"
          placeholder="Name this sound to save it"
          full={customPresets.length >= effectLimits.customPresets}
          onSave={(name) => store().savePreset(name) !== null}
        />
      </section>

      <section className="flex flex-col gap-4">
        {effectSliders.map(({ field, ...slider }) => (
          <SliderRow key={field} {...slider} value={effects[field]} display={slider.display(effects[field])} onChange={(value) => change({ [field]: value })} />
        ))}
        <SwitchRow
          label="Loudness leveler"
          text="Evens out loud and quiet parts, for noisy places or late at night."
          checked={effects.loudnessLeveler}
          onChange={(loudnessLeveler) => change({ loudnessLeveler })}
        />
      </section>

      <section className="flex flex-col gap-3">
        <Heading>Spatial sound</Heading>
        <SegmentedControl label="Spatial sound" options={spatialOptions} value={effects.spatial} onChange={(id) => change({ spatial: id })} />
        <p className="text-xs text-textMuted">{spatial.hint}</p>
        {effects.spatial !== "off" && (
          <SliderRow label="Amount" value={effects.spatialMix} min={0} max={1} step={0.05} display={formatPercent(effects.spatialMix)} onChange={(spatialMix) => change({ spatialMix })} />
        )}
      </section>

      <section className="flex flex-col gap-4">
        <Heading>Loudness and transitions</Heading>
        <SwitchRow
          label="Volume normalization"
          text="Brings songs to a similar loudness. Also in Playback settings."
          checked={volumeNormalization}
          onChange={(next) => {
            usePlayerStore.getState().hydratePreferences({ volumeNormalization: next });
            savePlaybackPreference("volumeNormalization", String(next));
          }}
        />
        {volumeNormalization && (
          <div className="flex flex-col gap-2">
            <span className="text-sm font-semibold">Target level</span>
            {/* The normaliser works with the effects off, so the target leaves them as they are. */}
            <SegmentedControl label="Normalization target" options={normalizationTargets} value={effects.loudnessTarget} onChange={(loudnessTarget) => store().update({ loudnessTarget })} />
            <p className="text-xs text-textMuted">Quiet keeps more of the dynamics; loud suits noisy places.</p>
          </div>
        )}
        <SliderRow
          label="Crossfade"
          value={crossfadeSeconds}
          min={0}
          max={12}
          step={1}
          display={formatCrossfade(crossfadeSeconds)}
          hint="Blends the end of one song into the start of the next."
          onChange={(seconds) => {
            usePlayerStore.getState().hydratePreferences({ crossfadeSeconds: seconds });
            savePlaybackPreference("crossfadeSeconds", String(seconds));
          }}
        />
      </section>

      <section className="flex flex-col gap-3">
        <Heading>Sound profiles</Heading>
        <p className="text-xs text-textMuted">
          A profile keeps the whole sound (curve, spatial, balance, width, leveler) for one setup, like headphones or the car.
        </p>
        {profiles.length > 0 && (
          <div className="flex flex-wrap gap-2">
            {profiles.map((profile) => (
              <Chip
                key={profile.id}
                label={profile.name}
                onPress={() => store().applyProfile(profile.id)}
                onDelete={() => store().deleteProfile(profile.id)}
                deleteLabel={`Delete profile ${profile.name}`}
              />
            ))}
          </div>
        )}
        <NameForm
          name="New profile name"
          placeholder="Save the whole sound as a profile"
          full={profiles.length >= effectLimits.profiles}
          onSave={(name) => store().saveProfile(name) !== null}
        />
      </section>

      <section className="flex flex-col gap-3">
        <button
          type="button"
          aria-expanded={advancedOpen}
          onClick={() => setAdvancedOpen((open) => !open)}
          className="focus-ring inline-flex items-center gap-2 self-start rounded-full text-sm font-semibold text-textMuted hover:text-textBase"
        >
          Advanced: band frequencies and widths
          <ChevronDown size={16} aria-hidden="true" className={cn("transition-transform", advancedOpen && "rotate-180")} />
        </button>
        {advancedOpen && (
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-5">
            {effects.bands.map((band, index) => (
              <div key={index} role="group" aria-label={`Band ${index + 1}`} className="flex flex-col gap-1.5 rounded-xl bg-white/4 p-2 text-xs">
                <label className="flex flex-col gap-1">
                  <span className="text-textMuted">Hz</span>
                  <input
                    type="number"
                    min={20}
                    max={20000}
                    value={band.frequency}
                    onChange={(event) => store().setBand(index, { frequency: Number(event.target.value) })}
                    className="focus-ring rounded-md bg-white/6 px-2 py-1 tabular-nums"
                  />
                </label>
                <label className="flex flex-col gap-1">
                  <span className="text-textMuted">Width (Q)</span>
                  <input
                    type="number"
                    min={0.3}
                    max={8}
                    step={0.1}
                    value={band.q}
                    onChange={(event) => store().setBand(index, { q: Number(event.target.value) })}
                    className="focus-ring rounded-md bg-white/6 px-2 py-1 tabular-nums"
                  />
                </label>
              </div>
            ))}
          </div>
        )}
      </section>

      <footer className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          onClick={() => store().resetCurve()}
          className="focus-ring inline-flex items-center gap-1.5 rounded-full bg-white/8 px-4 py-2 text-sm font-semibold hover:bg-white/12"
        >
          <RotateCcw size={14} aria-hidden="true" /> Flat curve
        </button>
        <button type="button" onClick={() => store().resetAll()} className="focus-ring rounded-full bg-white/8 px-4 py-2 text-sm font-semibold hover:bg-white/12">
          Reset all
        </button>
        <span role="status" aria-live="polite" className="ml-auto text-xs text-textMuted">
          {savingTexts[saving]}
        </span>
      </footer>
    </div>
  );
}
