import { Loader2, X } from "lucide-react";
import type { OnboardingArtist } from "@/api/contracts";
import { FormMessage } from "@/design/FormMessage";
import { useArtistSearch } from "../hooks/useArtistSearch";
import { artistSearchMinLength, onboardingMaxPerKind } from "../taste";
import { ArtistChoiceCard } from "./ArtistChoiceCard";

export type ChosenArtist = Pick<OnboardingArtist, "id" | "name" | "imageUrl">;

export function ArtistStep({
  popularArtists,
  chosen,
  onToggle,
}: {
  popularArtists: readonly OnboardingArtist[];
  chosen: readonly ChosenArtist[];
  onToggle: (artist: ChosenArtist) => void;
}) {
  const search = useArtistSearch();
  const trimmed = search.query.trim();
  const searching = trimmed.length >= artistSearchMinLength;
  const shown = searching ? search.artists : popularArtists;
  const full = chosen.length >= onboardingMaxPerKind;
  const busy = search.status === "debouncing" || search.status === "loading";
  return (
    <div className="flex flex-col gap-4">
      <div className="relative">
        <input
          type="search"
          aria-label="Search artists"
          placeholder="Search artists"
          autoComplete="off"
          maxLength={120}
          value={search.query}
          onChange={(event) => search.setQuery(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.preventDefault();
          }}
          className="h-11 w-full rounded-[14px] bg-white/6 px-4 text-sm text-textBase ring-1 ring-white/10 outline-none ring-inset focus:ring-2 focus:ring-white/40"
        />
        {busy && <Loader2 aria-label="Searching" className="absolute top-3 right-3 h-5 w-5 animate-spin text-textMuted" />}
      </div>
      {chosen.length > 0 && (
        <ul aria-label="Chosen artists" className="flex flex-wrap gap-2">
          {chosen.map((artist) => (
            <li key={artist.id}>
              <button
                type="button"
                onClick={() => onToggle(artist)}
                aria-label={`Remove ${artist.name}`}
                className="inline-flex items-center gap-1 rounded-full bg-textBase px-3 py-1 text-xs font-semibold text-black outline-none focus-visible:ring-2 focus-visible:ring-brandBright"
              >
                {artist.name}
                <X aria-hidden="true" className="h-3 w-3" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <FormMessage message={search.errorMessage} />
      <h3 className="text-xs font-bold tracking-wider text-textMuted uppercase">{searching ? "Search results" : "Popular right now"}</h3>
      {shown.length > 0 ? (
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-5">
          {shown.map((artist) => {
            const selected = chosen.some((entry) => entry.id === artist.id);
            return (
              <ArtistChoiceCard
                key={artist.id}
                artist={artist}
                selected={selected}
                disabled={full && !selected}
                onToggle={() => onToggle({ id: artist.id, name: artist.name, imageUrl: artist.imageUrl })}
              />
            );
          })}
        </div>
      ) : (
        <p className="text-sm text-textMuted">
          {searching && (search.status === "ready" || search.status === "error")
            ? `No artists matched “${trimmed}”. Try another spelling.`
            : "Artists are loading. Search for anyone you like in the meantime."}
        </p>
      )}
    </div>
  );
}
