import { Loader2, X } from "lucide-react";
import { useState } from "react";
import { resolveArtworkUrl } from "@/api";
import type { AccountTaste } from "@/api/contracts";
import { FormMessage, inputClassName } from "@/design/FormMessage";
import { SpotlightCard } from "@/design/SpotlightCard";
import { useUpdateTaste } from "../api/updateTaste";
import { useArtistSearch } from "../hooks/useArtistSearch";
import { ChoiceChip } from "../onboarding/ChoiceChip";
import { artistSearchMinLength, fallbackTasteGenres } from "../taste";
import { useSavedNotice } from "./ProfileSettings";
import { SectionHeading } from "./SettingsSection";

const listCloseDelayMs = 200;

export function TasteSettings({ taste, genreOptions }: { taste: AccountTaste; genreOptions: readonly string[] }) {
  const [genres, setGenres] = useState<string[]>(() => [...new Set(taste.genres)]);
  const [artists, setArtists] = useState(() => taste.artists.map((name, index) => ({ id: `temp-${index}`, name })));
  const [listOpen, setListOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saved, showSaved] = useSavedNotice();
  const [error, setError] = useState<string | null>(null);
  const search = useArtistSearch();
  const updateTaste = useUpdateTaste();
  const offered = genreOptions.length > 0 ? genreOptions : fallbackTasteGenres;
  const showList = listOpen && search.query.trim().length >= artistSearchMinLength;

  async function save() {
    setSaving(true);
    setError(null);
    const form = new FormData();
    for (const genre of genres) form.append("genres", genre);
    for (const artist of artists) form.append("artists", artist.name);
    try {
      const result = await updateTaste.mutateAsync(form);
      if ("success" in result) showSaved();
      else setError("Failed to update tastes.");
    } catch {
      setError("An unexpected error occurred.");
    } finally {
      setSaving(false);
    }
  }

  return (
    <SpotlightCard className="p-6">
      <SectionHeading title="Music Preferences" line="Tell us what you love listening to. This helps personalize your Discover feed!" />
      <FormMessage message={error} />
      <h3 className="mt-4 mb-3 text-sm font-bold">Favorite Genres</h3>
      <div className="flex flex-wrap gap-2">
        {offered.map((genre) => (
          <ChoiceChip
            key={genre}
            label={genre}
            selected={genres.includes(genre)}
            onToggle={() => setGenres(genres.includes(genre) ? genres.filter((g) => g !== genre) : [...genres, genre])}
          />
        ))}
      </div>
      <h3 className="mt-6 mb-3 text-sm font-bold">Favorite Artists</h3>
      <div className="relative">
        <input
          type="search"
          aria-label="Search for artists"
          placeholder="Search for artists..."
          autoComplete="off"
          value={search.query}
          onChange={(event) => search.setQuery(event.target.value)}
          onFocus={() => setListOpen(true)}
          onBlur={() => window.setTimeout(() => setListOpen(false), listCloseDelayMs)}
          className={inputClassName()}
        />
        {showList && (
          <div className="liquid-chrome absolute z-10 mt-2 w-full rounded-[14px] p-2">
            {search.status === "debouncing" || search.status === "loading" ? (
              <Loader2 aria-label="Searching" className="mx-auto my-3 h-5 w-5 animate-spin" />
            ) : search.artists.length > 0 ? (
              <ul aria-label="Artist results">
                {search.artists.map((artist) => (
                  <li key={artist.id}>
                    <button
                      type="button"
                      onClick={() => {
                        if (!artists.some((chosen) => chosen.name === artist.name)) setArtists([...artists, { id: artist.id, name: artist.name }]);
                        search.setQuery("");
                        setListOpen(false);
                      }}
                      className="flex w-full items-center gap-3 rounded-[10px] p-2 text-left text-sm outline-none hover:bg-white/8 focus-visible:bg-white/10"
                    >
                      {artist.imageUrl ? (
                        <img src={resolveArtworkUrl(artist.imageUrl)} alt="" className="h-8 w-8 rounded-full object-cover" />
                      ) : (
                        <span aria-hidden="true" className="flex h-8 w-8 items-center justify-center rounded-full bg-white/10 font-bold">
                          {artist.name[0]?.toUpperCase()}
                        </span>
                      )}
                      {artist.name}
                    </button>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="p-2 text-sm text-textMuted">{search.errorMessage ?? "No artists found."}</p>
            )}
          </div>
        )}
      </div>
      {artists.length > 0 && (
        <ul aria-label="Chosen artists" className="mt-3 flex flex-wrap gap-2">
          {artists.map((artist) => (
            <li key={artist.id}>
              <button
                type="button"
                aria-label={`Remove ${artist.name}`}
                onClick={() => setArtists(artists.filter((chosen) => chosen.name !== artist.name))}
                className="inline-flex items-center gap-1 rounded-full bg-white/10 px-3 py-1 text-xs font-semibold outline-none focus-visible:ring-2 focus-visible:ring-brandBright"
              >
                {artist.name}
                <X aria-hidden="true" className="h-3 w-3" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="mt-6 flex items-center gap-4">
        <button
          type="button"
          onClick={() => void save()}
          disabled={saving}
          className="inline-flex items-center gap-2 rounded-full bg-textBase px-6 py-2.5 text-sm font-bold text-black outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50"
        >
          {saving && <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />}
          Save Tastes
        </button>
        <FormMessage message={saved ? "Saved successfully!" : null} tone="success" />
      </div>
    </SpotlightCard>
  );
}
