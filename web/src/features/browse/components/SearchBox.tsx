import { Clock, Compass, Disc3, ListMusic, Loader2, Music2, Search, User, X } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, useTransition, type KeyboardEvent } from "react";
import { useLocation, useNavigate } from "react-router";
import { resolveArtworkUrl } from "@/api";
import type { SearchHit } from "@/api/contracts";
import { AppLink, focusMainContent } from "@/design";
import { boundQuery, maxQueryLength, requestSearch } from "../api/search";
import { usePlayTrackById } from "@/features/songs";
import { answersText, minimumQueryLength, searchDebounceMs, searchErrorMessage, useSearchMachine } from "../hooks/useSearch";
import { useInAppPath } from "../links";
import { hitSubtitle, quickSearchEntries, type QuickSearchEntry } from "../quickSearch";
import { searchHistoryStore } from "../searchHistoryStore";
import { Highlighted } from "./Highlighted";
import { focusRing } from "./styles";

export const searchPath = "/search";
const queryCutMessage = `Searches are limited to ${maxQueryLength} characters.`;

type Option = { kind: "recent"; id: string; text: string } | QuickSearchEntry;

/** The next active option for a navigation key, or undefined when the key does not move it. */
export function nextActiveIndex(key: string, active: number, count: number): number | undefined {
  if (count === 0) return undefined;
  switch (key) {
    case "ArrowDown":
      return active + 1 >= count ? 0 : active + 1;
    case "ArrowUp":
      return active === -1 ? count - 1 : active - 1;
    case "Home":
      return active === -1 ? undefined : 0;
    case "End":
      return active === -1 ? undefined : count - 1;
    default:
      return undefined;
  }
}

const isPlayableSong = (hit: SearchHit) => hit.entityType === "track" && hit.isPlayable;
const typeIcons = { track: Music2, artist: User, album: Disc3, playlist: ListMusic } as const;

function ResultArtwork({ hit }: { hit: SearchHit }) {
  const [failed, setFailed] = useState(false);
  const round = hit.entityType === "artist" ? "rounded-full" : "rounded";
  if (!hit.artworkUrl || failed) {
    const Icon = typeIcons[hit.entityType];
    return (
      <span aria-hidden className={`grid size-10 shrink-0 place-items-center bg-white/8 ${round}`}>
        <Icon className="size-4" />
      </span>
    );
  }
  return (
    <img src={resolveArtworkUrl(hit.artworkUrl, 80)} alt="" loading="lazy" decoding="async" onError={() => setFailed(true)} className={`size-10 shrink-0 object-cover ${round}`} />
  );
}

/** The title bar's search: suggestions and quick results while typing, recent searches before. */
export function SearchBox() {
  const [text, setText] = useState("");
  // Set while the text is what was left of a longer one (a paste): the box says it was cut.
  const [cut, setCut] = useState(false);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  // Set when the list was closed while the box kept its focus (a search, a choice, Escape, a
  // new page): a focus event alone does not open it again, only typing or ArrowDown does.
  // WebKitGTK sends the box a fresh focus event whenever the window becomes active again
  // (and delivers the focus of a box focused in an inactive window only then), which would
  // otherwise reopen the list over the results just asked for. A press on the box, or focus
  // moving from it to another element of the page, ends the hold, so that coming back to the
  // box shows the list as usual.
  const heldClosed = useRef(false);
  const recent = searchHistoryStore((state) => state.recent);
  // Leaving the box drops the search it was waiting for; coming back asks for the text again.
  const [attempt, setAttempt] = useState(0);
  const dropped = useRef(false);
  const { response, status, error, cancel } = useSearchMachine(text, { debounceMs: searchDebounceMs, clearOnError: true, attempt });
  const [navigating, startNavigation] = useTransition();
  const navigate = useNavigate();
  const location = useLocation();
  const { play } = usePlayTrackById();
  const inAppPath = useInAppPath();
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();
  const cutNoteId = useId();
  const trimmed = text.trim();
  const longEnough = trimmed.length >= minimumQueryLength;
  const busy = status === "debouncing" || status === "loading" || navigating;

  const entries = useMemo(() => (response.query.trim() !== "" ? quickSearchEntries(text, response) : []), [text, response]);
  const mode: "recent" | "suggestions" | null = !open ? null : longEnough ? "suggestions" : recent.length > 0 ? "recent" : null;
  const options: Option[] = mode === "recent" ? recent.map((entry) => ({ kind: "recent", id: `recent:${entry}`, text: entry })) : mode === "suggestions" ? entries : [];

  // A new answer, another list or a closed list starts without an active option.
  useEffect(() => setActive(-1), [response, mode]);

  const close = () => {
    heldClosed.current = true;
    setOpen(false);
  };
  const reopen = () => {
    heldClosed.current = false;
    setOpen(true);
  };

  // Moving to another page closes the list.
  const shownPage = useRef(location.pathname + location.search);
  useEffect(() => {
    const page = location.pathname + location.search;
    if (page === shownPage.current) return;
    shownPage.current = page;
    if (document.activeElement === input.current) heldClosed.current = true;
    setOpen(false);
  }, [location.pathname, location.search]);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent | MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPointer);
    return () => document.removeEventListener("mousedown", onPointer);
  }, [open]);

  useEffect(() => {
    if (active < 0) return;
    document.getElementById(`${listId}-${active}`)?.scrollIntoView?.({ block: "nearest" });
  }, [active, listId]);

  const searchText = (value: string) => {
    const query = boundQuery(value.trim()).trim();
    if (query === "") return;
    searchHistoryStore.getState().addRecent(query);
    requestSearch(query).catch(() => undefined);
    const target = `${searchPath}?q=${encodeURIComponent(query)}`;
    setText(query);
    close();
    if (location.pathname === searchPath) {
      void navigate(target);
    } else {
      startNavigation(() => void navigate(target));
    }
  };

  const activate = (option: Option) => {
    if (option.kind === "recent") return searchText(option.text);
    if (option.kind === "query") return searchText(option.label);
    const hit = option.result;
    close();
    if (isPlayableSong(hit)) {
      void play(hit.providerId, { type: "search", id: null, label: hit.title });
      return;
    }
    searchHistoryStore.getState().addRecent(hit.title);
    const path = inAppPath(hit.href);
    if (path) void navigate(path);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      if (active !== -1) setActive(-1);
      else {
        close();
        // Leaving the box hands the keyboard to the screen (Space plays again) without
        // dropping the focus on the document, where the next Tab would start from the top.
        if (!focusMainContent()) input.current?.blur();
      }
      return;
    }
    if (event.key === "Tab") {
      setOpen(false);
      return;
    }
    if (event.key === "Enter") {
      event.preventDefault();
      const option = open ? options[active] : undefined;
      if (option) activate(option);
      else searchText(text);
      return;
    }
    if (!open) {
      if (event.key === "ArrowDown") {
        event.preventDefault();
        reopen();
      }
      return;
    }
    const next = nextActiveIndex(event.key, active, options.length);
    if (next !== undefined) {
      event.preventDefault();
      setActive(next);
    }
  };

  const listLabel = mode === "recent" ? "Recent searches" : "Search suggestions";
  const current = answersText(response, text);
  const dimmed = mode === "suggestions" && entries.length > 0 && !current;
  const firstResult = entries.findIndex((entry, index) => entry.kind === "result" && entries[index - 1]?.kind === "query");
  const showList = mode !== null;

  return (
    <div ref={root} className="relative w-full max-w-[28rem]" onMouseDown={(event) => event.stopPropagation()}>
      <div className="flex h-12 items-center gap-2 rounded-full bg-white/8 pr-2 pl-4 ring-1 ring-white/8 transition-colors focus-within:bg-white/12 focus-within:ring-2 focus-within:ring-white/40 hover:bg-white/10">
        <Search aria-hidden className="size-5 shrink-0 text-textMuted" />
        <input
          ref={input}
          type="search"
          role="combobox"
          aria-label="Search"
          aria-expanded={showList}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={showList && active >= 0 ? `${listId}-${active}` : undefined}
          aria-describedby={cut && showList ? cutNoteId : undefined}
          placeholder="What do you want to listen to?"
          autoComplete="off"
          spellCheck={false}
          value={text}
          onChange={(event) => {
            const typed = event.target.value;
            const kept = boundQuery(typed);
            setText(kept);
            setCut(kept.length < typed.length);
            reopen();
          }}
          onFocus={() => {
            if (!heldClosed.current) setOpen(true);
            if (dropped.current) {
              dropped.current = false;
              setAttempt((count) => count + 1);
            }
          }}
          onMouseDown={reopen}
          onBlur={(event) => {
            if (status === "debouncing" || status === "loading") {
              cancel();
              dropped.current = true;
            }
            // A window that becomes inactive blurs the box with no element taking the focus.
            if (event.relatedTarget) heldClosed.current = false;
          }}
          onKeyDown={onKeyDown}
          className="h-full min-w-0 flex-1 bg-transparent text-sm text-textBase outline-none placeholder:text-textMuted [&::-webkit-search-cancel-button]:hidden"
        />
        {busy && longEnough ? (
          <span role="status" aria-label="Searching" className="grid size-8 place-items-center">
            <Loader2 aria-hidden className="search-busy size-4 animate-spin text-textMuted" />
          </span>
        ) : (
          text !== "" && (
            <button
              type="button"
              aria-label="Clear search"
              onClick={() => {
                setText("");
                setCut(false);
                input.current?.focus();
              }}
              className={`grid size-8 place-items-center rounded-full text-textMuted hover:text-textBase ${focusRing}`}
            >
              <X aria-hidden className="size-4" />
            </button>
          )
        )}
        <span aria-hidden className="h-6 w-px bg-white/15" />
        <AppLink href={searchPath} title="Browse" aria-label="Browse" className={`grid size-8 place-items-center rounded-full text-textMuted hover:text-textBase ${focusRing}`}>
          {location.pathname === searchPath ? (
            <Compass aria-hidden className="size-5 text-textBase" fill="currentColor" stroke="rgb(var(--tar-base))" strokeWidth={1.75} />
          ) : (
            <Compass aria-hidden className="size-5" />
          )}
        </AppLink>
      </div>

      {showList && (
        <div className="absolute top-full right-0 left-0 z-50 liquid-chrome mt-2 overflow-hidden rounded-2xl shadow-2xl">
          {cut && (
            <p id={cutNoteId} role="status" className="px-4 pt-3 text-xs text-textMuted">
              {queryCutMessage}
            </p>
          )}
          {mode === "recent" && (
            <div className="flex items-center justify-between px-4 pt-3 pb-1">
              <span className="text-xs font-semibold uppercase tracking-widest text-textMuted">Recent searches</span>
              <button type="button" onClick={() => searchHistoryStore.getState().clearRecent()} className={`rounded text-xs font-semibold text-textMuted hover:text-textBase ${focusRing}`}>
                Clear all
              </button>
            </div>
          )}
          {/* Answers of an earlier query stand greyed while the new one is on its way: greyed by
              colour, as a list made translucent let the screen under it show through its rows. */}
          <ul id={listId} role="listbox" aria-label={listLabel} className={`max-h-[min(70vh,560px)] overflow-y-auto p-2 ${dimmed ? "[&_li]:text-textMuted" : ""}`}>
            {options.map((option, index) => (
              <SearchOption
                key={option.id}
                id={`${listId}-${index}`}
                option={option}
                typed={trimmed}
                active={index === active}
                separated={index === firstResult}
                songPath={option.kind === "result" && isPlayableSong(option.result) ? inAppPath(option.result.href) : null}
                onActivate={() => activate(option)}
                onOpenSong={(path) => {
                  close();
                  void navigate(path);
                }}
              />
            ))}
          </ul>
          {mode === "suggestions" && entries.length === 0 && busy && (
            <div aria-hidden className="flex flex-col gap-2 px-4 pb-3">
              {[0, 1, 2].map((row) => (
                <div key={row} className="flex items-center gap-3">
                  <div className="search-busy size-10 animate-pulse rounded bg-white/8" />
                  <div className="search-busy h-3 w-1/2 animate-pulse rounded bg-white/8" />
                </div>
              ))}
            </div>
          )}
          {mode === "suggestions" && entries.length === 0 && status === "error" && <p className="px-4 pb-4 text-sm text-textMuted">{searchErrorMessage(error)}</p>}
          {mode === "suggestions" && current && status === "ready" && entries.length <= 1 && (
            <div className="px-4 pb-4 text-sm">
              <p className="font-semibold">No results for “{trimmed}”</p>
              <p className="text-textMuted">Check the spelling, or try fewer words.</p>
            </div>
          )}
        </div>
      )}
    </div>
  );
}

interface SearchOptionProps {
  id: string;
  option: Option;
  typed: string;
  active: boolean;
  separated: boolean;
  songPath: string | null;
  onActivate(): void;
  onOpenSong(path: string): void;
}

function SearchOption({ id, option, typed, active, separated, songPath, onActivate, onOpenSong }: SearchOptionProps) {
  const row = `group/option relative flex items-center gap-3 rounded-lg px-2 py-1.5 text-sm ${active ? "bg-white/12" : "hover:bg-white/8"}`;
  if (option.kind === "recent") {
    return (
      <li id={id} role="option" aria-selected={active} className={row}>
        <button type="button" tabIndex={-1} onClick={onActivate} className="flex min-w-0 flex-1 items-center gap-3 text-left">
          <Clock aria-hidden className="size-4 shrink-0 text-textMuted" />
          <span className="truncate">{option.text}</span>
        </button>
        <button
          type="button"
          tabIndex={-1}
          aria-label={`Remove "${option.text}" from recent searches`}
          onClick={() => searchHistoryStore.getState().removeRecent(option.text)}
          className="grid size-7 place-items-center rounded-full text-textMuted opacity-0 group-hover/option:opacity-100 hover:text-textBase"
        >
          <X aria-hidden className="size-4" />
        </button>
      </li>
    );
  }
  if (option.kind === "query") {
    return (
      <li id={id} role="option" aria-selected={active} className={row}>
        <button type="button" tabIndex={-1} onClick={onActivate} className="flex min-w-0 flex-1 items-center gap-3 text-left text-textMuted">
          <Search aria-hidden className="size-4 shrink-0" />
          <span className="truncate">
            <Highlighted text={option.label} typed={typed} />
          </span>
        </button>
      </li>
    );
  }
  const hit = option.result;
  const playable = isPlayableSong(hit);
  return (
    <>
      {separated && <li role="presentation" aria-hidden className="mx-2 my-1 h-px bg-white/10" />}
      <li id={id} role="option" aria-selected={active} className={row}>
        <button type="button" tabIndex={-1} aria-label={`${playable ? "Play" : "Open"} ${hit.title}`} onClick={onActivate} className="flex min-w-0 flex-1 items-center gap-3 text-left">
          <ResultArtwork hit={hit} />
          <span className="min-w-0">
            <span className="block truncate text-textMuted">
              <Highlighted text={hit.title} typed={typed} />
            </span>
            <span className="block truncate text-xs text-textMuted">{hitSubtitle(hit)}</span>
          </span>
        </button>
        {songPath && (
          <a
            href={songPath}
            tabIndex={-1}
            onClick={(event) => {
              event.preventDefault();
              onOpenSong(songPath);
            }}
            className={`shrink-0 rounded px-2 text-xs font-semibold text-textMuted hover:text-textBase hover:underline ${active ? "" : "opacity-0 group-hover/option:opacity-100"}`}
          >
            Go to {hit.title}
          </a>
        )}
      </li>
    </>
  );
}
