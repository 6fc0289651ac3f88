// Below an editable playlist: the songs suggested for it, or those a search finds, each with
// its "Add" button.
import { useState } from "react";
import type { CatalogItem } from "@/api/contracts";
import { cn } from "@/design";
import { inputClassName } from "@/design/FormMessage";
import { useSongSearch } from "./useSongSearch";

export function PlaylistSuggestions({ suggestions, existing, onAdd }: { suggestions: readonly CatalogItem[]; existing: ReadonlySet<string>; onAdd: (item: CatalogItem) => Promise<void> }) {
  const [query, setQuery] = useState("");
  const [adding, setAdding] = useState<ReadonlySet<string>>(new Set());
  const trimmed = query.trim();
  const { results, searching } = useSongSearch(trimmed);

  const list = trimmed === "" ? suggestions : (results ?? []);
  const add = async (item: CatalogItem) => {
    setAdding((current) => new Set(current).add(item.providerTrackId));
    await onAdd(item);
    setAdding((current) => {
      const next = new Set(current);
      next.delete(item.providerTrackId);
      return next;
    });
  };

  return (
    <section aria-label="Suggestions" className="mt-8 flex flex-col gap-3">
      <h2 className="text-xl font-bold">Let&apos;s find something for your playlist</h2>
      <input type="search" aria-label="Search for songs" placeholder="Search for songs" value={query} onChange={(event) => setQuery(event.target.value)} className={cn(inputClassName(), "max-w-sm")} />
      {searching ? (
        <p role="status" className="text-sm text-textMuted">
          Searching...
        </p>
      ) : trimmed !== "" && list.length === 0 ? (
        <p className="text-sm text-textMuted">No results found for &quot;{query}&quot;</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {list.map((item) => {
            const added = existing.has(item.providerTrackId);
            const busy = adding.has(item.providerTrackId);
            return (
              <li key={item.providerTrackId} className="flex items-center gap-3 rounded-lg p-2 hover:bg-white/5">
                {item.artworkUrl ? <img src={item.artworkUrl} alt="" className="size-10 rounded object-cover" /> : <span aria-hidden className="size-10 rounded bg-white/8" />}
                <span className="min-w-0 flex-1">
                  <span className="block truncate font-semibold">{item.title}</span>
                  <span className="block truncate text-sm text-textMuted">{item.subtitle}</span>
                </span>
                <button
                  type="button"
                  disabled={added || busy}
                  aria-label={`${added ? "Added" : busy ? "Adding..." : "Add"} ${item.title}`}
                  onClick={() => void add(item)}
                  className="focus-ring rounded-full border border-white/30 px-4 py-1.5 text-sm font-semibold hover:border-white disabled:opacity-50"
                >
                  {added ? "Added" : busy ? "Adding..." : "Add"}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
