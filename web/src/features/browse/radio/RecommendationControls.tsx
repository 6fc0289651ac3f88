import { X } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import type { RecommendationPrefs, RecommendationPrefsPatch } from "@/api/contracts";
import { cn, Switch } from "@/design";
import { FormMessage, inputClassName } from "@/design/FormMessage";
import { genreCatalog } from "../entity/genres";
import { ChoiceGroup } from "./TunePanel";
import { capitalise } from "./tune";

export const prefsLoadFailedMessage = "Couldn't load your recommendation settings.";
export const prefsSaveFailedMessage = "Couldn't save that. Try again.";

export const recommendationLanguages = [
  "english",
  "hindi",
  "punjabi",
  "tamil",
  "telugu",
  "spanish",
  "korean",
  "japanese",
  "bengali",
  "marathi",
  "french",
  "portuguese",
] as const;

const levels = ["low", "medium", "high"] as const;
const discoveries = ["familiar", "blend", "discover"] as const;
const artistNameLimit = 120;

const loadActions = () => import("./discoveryActions");

/** A name added to a list: trimmed, not empty, not twice, and the list cut to its limit. */
export function withArtist(list: readonly string[], name: string, limit: number): string[] {
  const trimmed = name.trim().slice(0, artistNameLimit);
  if (!trimmed || list.includes(trimmed)) return [...list];
  return [...list, trimmed].slice(0, limit);
}

function toggled<T>(list: readonly T[], value: T): T[] {
  return list.includes(value) ? list.filter((entry) => entry !== value) : [...list, value];
}

function Field({ title, hint, children }: { title: string; hint: string; children: React.ReactNode }) {
  return (
    <fieldset className="flex flex-col gap-2">
      <legend className="text-sm font-bold text-textBright">{title}</legend>
      <p className="text-xs text-textMuted">{hint}</p>
      {children}
    </fieldset>
  );
}

function ToggleChips<T extends string>({ options, selected, label, onToggle }: { options: readonly T[]; selected: readonly string[]; label: (o: T) => string; onToggle: (o: T) => void }) {
  return (
    <div className="flex flex-wrap gap-2">
      {options.map((option) => (
        <button
          key={option}
          type="button"
          aria-pressed={selected.includes(option)}
          onClick={() => onToggle(option)}
          className={cn(
            "rounded-full px-3 py-1 text-sm font-semibold outline-none ring-1 ring-inset focus-visible:ring-2 focus-visible:ring-brand",
            selected.includes(option) ? "bg-brand text-black ring-brand" : "text-textMuted ring-white/15 hover:text-textBright",
          )}
        >
          {label(option)}
        </button>
      ))}
    </div>
  );
}

function ArtistList({ names, placeholder, negative = false, onChange }: { names: string[]; placeholder: string; negative?: boolean; onChange: (names: string[]) => void }) {
  const [draft, setDraft] = useState("");
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onChange([...names, draft]);
    setDraft("");
  };
  return (
    <div className="flex flex-col gap-2">
      {names.length > 0 && (
        <ul className="flex flex-wrap gap-2">
          {names.map((name) => (
            <li key={name} className={cn("flex items-center gap-1 rounded-full py-1 pl-3 pr-1 text-sm", negative ? "bg-negative/15 text-negative" : "bg-white/10")}>
              {name}
              <button
                type="button"
                aria-label={`Remove ${name}`}
                onClick={() => onChange(names.filter((entry) => entry !== name))}
                className="rounded-full p-1 outline-none hover:bg-white/10 focus-visible:ring-2 focus-visible:ring-brand"
              >
                <X aria-hidden className="size-3" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <form onSubmit={submit} className="flex gap-2">
        <input
          aria-label={placeholder}
          placeholder={placeholder}
          maxLength={artistNameLimit}
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
          className={inputClassName()}
        />
        <button type="submit" className="rounded-full bg-white/10 px-4 text-sm font-bold outline-none hover:bg-white/20 focus-visible:ring-2 focus-visible:ring-brand">
          Add
        </button>
      </form>
    </div>
  );
}

/** The listener's recommendation preferences; each change is saved at once. */
export function RecommendationControls() {
  const [prefs, setPrefs] = useState<RecommendationPrefs | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const latest = useRef(0);

  useEffect(() => {
    let current = true;
    loadActions()
      .then((actions) => actions.recommendationPrefsAction())
      .then((loaded) => current && setPrefs(loaded))
      .catch(() => current && setLoadFailed(true));
    return () => {
      current = false;
    };
  }, []);

  if (!prefs) {
    return loadFailed ? (
      <FormMessage message={prefsLoadFailedMessage} />
    ) : (
      <div aria-label="Loading recommendation settings" className="h-64 animate-pulse rounded-2xl bg-white/6 motion-reduce:animate-none" />
    );
  }

  const change = (patch: RecommendationPrefsPatch) => {
    const before = prefs;
    const request = ++latest.current;
    setPrefs({ ...before, ...patch });
    setMessage(null);
    void loadActions()
      .then((actions) => actions.updateRecommendationPrefsAction(patch))
      .then(
        // An answer to an older change must not overwrite a newer choice on screen.
        (saved) => request === latest.current && setPrefs(saved),
        () => {
          setMessage(prefsSaveFailedMessage);
          if (request === latest.current) setPrefs(before);
        },
      );
  };

  return (
    <div className="flex flex-col gap-6">
      <Field title="Familiar or new" hint="Songs and artists you know, a mix, or mostly new music.">
        <ChoiceGroup label="Familiar or new" options={discoveries} value={prefs.discovery} onChange={(discovery) => change({ discovery })} />
      </Field>
      <Field title="Artist variety" hint="How many different artists a batch spreads across.">
        <ChoiceGroup label="Artist variety" options={levels} value={prefs.artistVariety} onChange={(artistVariety) => change({ artistVariety })} />
      </Field>
      <Field title="Repetition" hint="Low waits a week before a song comes back; high only a day.">
        <ChoiceGroup label="Repetition" options={levels} value={prefs.repetition} onChange={(repetition) => change({ repetition })} />
      </Field>
      <Field title="Explicit songs" hint="Off leaves songs marked explicit out of recommendations and radio.">
        <label className="flex items-center gap-3 text-sm">
          <Switch aria-label="Allow explicit songs" checked={prefs.allowExplicit} onCheckedChange={(allowExplicit) => change({ allowExplicit })} />
          Allow explicit songs
        </label>
      </Field>
      <Field title="Languages" hint="Songs in these come first. None picked: any language.">
        <ToggleChips
          options={recommendationLanguages}
          selected={prefs.languages}
          label={capitalise}
          onToggle={(language) => change({ languages: toggled(prefs.languages, language) })}
        />
      </Field>
      <Field title="Genres" hint="Songs in these genres move up.">
        <ToggleChips
          options={genreCatalog.map((genre) => genre.slug)}
          selected={prefs.genres}
          label={(slug) => genreCatalog.find((genre) => genre.slug === slug)?.name ?? slug}
          onToggle={(slug) => change({ genres: toggled(prefs.genres, slug).slice(0, 20) })}
        />
      </Field>
      <Field title="More of these artists" hint="Their songs come up more often.">
        <ArtistList
          names={prefs.artists}
          placeholder="Add an artist"
          onChange={(names) => {
            const next = names.length > prefs.artists.length ? withArtist(prefs.artists, names[names.length - 1] ?? "", 30) : names;
            if (next.length !== prefs.artists.length || next.some((name, i) => name !== prefs.artists[i])) change({ artists: next });
          }}
        />
      </Field>
      <Field title="Never recommend" hint="Left out of recommendations and radio.">
        <ArtistList
          names={prefs.blockedArtists}
          placeholder="Block an artist"
          negative
          onChange={(names) => {
            const next =
              names.length > prefs.blockedArtists.length ? withArtist(prefs.blockedArtists, names[names.length - 1] ?? "", 50) : names;
            if (next.length !== prefs.blockedArtists.length || next.some((name, i) => name !== prefs.blockedArtists[i]))
              change({ blockedArtists: next });
          }}
        />
      </Field>
      <FormMessage message={message} />
    </div>
  );
}
