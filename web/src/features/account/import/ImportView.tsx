import { useQueryClient } from "@tanstack/react-query";
import { ListMusic, Loader2, Search } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import type { ImportJob, ImportOverview, SpotifyPlaylistsPage } from "@/api/contracts";
import { cn, EmptyState, Skeleton, useDebouncedValue } from "@/design";
import { inputClassName } from "@/design/FormMessage";
import { reloadLibrary } from "@/features/library";
import { useUIStore } from "@/features/notify";
import { importOverviewQuery } from "../api/importOverview";
import { useDisconnectSpotify, useLinkSpotifyProfile } from "../api/spotifyConnection";
import { useStartImport } from "../api/startImport";
import { startSpotifyConnection } from "../connect/connections";
import {
  importFailureMessages,
  importLinkMessages,
  importProfileMessages,
  isFinalImport,
  listSpotifyPlaylistsAction,
  lookUp,
  playlistPageSize,
  spotifySearchDelayMs,
  type ImportReason,
} from "./importActions";
import { ImportHistory, ImportInputForm, ImportJobCard, SpotifyPlaylistCard, type ImportFormTexts, type PlaylistCardState } from "./importParts";
import { useImportJobPoller } from "./useImportJobPoller";

const linkForm: ImportFormTexts = {
  label: "Import from a Spotify link",
  field: "Spotify link",
  placeholder: "Paste a Spotify playlist, album or song link",
  button: "Import",
  hint: "Public playlists, albums and songs. No Spotify account needed; order is kept, and songs Tarvello can't find are skipped.",
};

const profileForm: ImportFormTexts = {
  label: "Your Spotify profile",
  field: "Spotify profile link or user id",
  placeholder: "Your Spotify profile link or user id",
  button: "Show my playlists",
  hint: "In Spotify, open your profile, then Share › Copy link to profile. No Spotify login; Tarvello lists your public playlists.",
};

const generalMessage = (reason: ImportReason) => lookUp(importFailureMessages, reason);

function finishedMessage(job: ImportJob): string {
  const name = job.spotifyPlaylistName;
  if (job.status === "failed") return `Import of "${name}" failed.`;
  if (job.status === "completed_with_errors") return `Imported "${name}" — ${job.matchedTracks} matched, ${job.unmatchedTracks} unavailable.`;
  return `Imported "${name}" — ${job.matchedTracks} tracks.`;
}

type Listing = { kind: "loading" } | { kind: "failed"; reason: ImportReason } | ({ kind: "loaded" } & SpotifyPlaylistsPage);

function SpotifyPlaylists({
  connectionKind,
  followed,
  history,
  onStarted,
}: {
  connectionKind: ImportOverview["connectionKind"];
  followed: ImportJob | null;
  history: readonly ImportJob[];
  onStarted: (job: ImportJob, name: string) => void;
}) {
  const [search, setSearch] = useState("");
  const query = useDebouncedValue(search, spotifySearchDelayMs);
  const [offset, setOffset] = useState(0);
  const [listing, setListing] = useState<Listing>({ kind: "loading" });
  const [starting, setStarting] = useState<string | null>(null);
  const startImport = useStartImport();

  const load = useCallback((at: number, text: string) => {
    setListing({ kind: "loading" });
    setOffset(at);
    let current = true;
    void listSpotifyPlaylistsAction({ offset: at, query: text }).then((answer) => {
      if (!current) return;
      setListing(answer.ok ? { kind: "loaded", ...answer } : { kind: "failed", reason: answer.reason });
    });
    return () => {
      current = false;
    };
  }, []);

  const [page, setPage] = useState<{ offset: number; query: string }>({ offset: 0, query: "" });
  useEffect(() => setPage((current) => (current.offset === 0 && current.query === query ? current : { offset: 0, query })), [query]);
  useEffect(() => load(page.offset, page.query), [load, page]);

  async function start(playlistId: string, name: string) {
    setStarting(playlistId);
    const answer = await startImport.mutateAsync({ spotifyPlaylistId: playlistId });
    setStarting(null);
    if (!answer.ok) {
      useUIStore.getState().showError(generalMessage(answer.reason) ?? "Could not start the import.");
      return;
    }
    onStarted(answer.job, name);
  }

  function cardState(playlistId: string): PlaylistCardState {
    if (starting === playlistId) return "starting";
    if (followed?.spotifyPlaylistId === playlistId && !isFinalImport(followed)) return "importing";
    if (followed?.spotifyPlaylistId === playlistId && followed.status === "failed") return "failed";
    if (history.some((job) => job.spotifyPlaylistId === playlistId && (job.status === "completed" || job.status === "completed_with_errors"))) return "imported";
    return "idle";
  }

  const loading = listing.kind === "loading";
  return (
    <div className="flex flex-col gap-4">
      <div className="relative">
        <Search aria-hidden="true" className="pointer-events-none absolute top-1/2 left-4 h-4 w-4 -translate-y-1/2 text-textMuted" />
        <input
          type="search"
          aria-label="Search your Spotify playlists"
          placeholder="Search your Spotify playlists..."
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          className={cn(inputClassName(), "pl-10")}
        />
      </div>
      {listing.kind === "loading" && (
        <ul aria-label="Loading playlists" className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-5">
          {Array.from({ length: 10 }, (_, index) => (
            <li key={index} className="flex flex-col gap-2">
              <Skeleton className="aspect-square w-full" />
              <Skeleton className="h-4 w-3/4" />
            </li>
          ))}
        </ul>
      )}
      {listing.kind === "failed" && (
        <EmptyState compact icon={ListMusic} title="Could not load playlists" description={generalMessage(listing.reason) ?? "Could not load your Spotify playlists."} />
      )}
      {listing.kind === "loaded" &&
        (listing.items.length === 0 ? (
          query !== "" ? (
            <EmptyState compact icon={Search} title="No playlists match that search" description="Try a different search term." />
          ) : (
            <EmptyState
              compact
              icon={ListMusic}
              title="No playlists found"
              description={
                connectionKind === "profile"
                  ? "This profile has no public playlists. In Spotify, open a playlist and choose Make public, then try again."
                  : "This Spotify account does not have any playlists we can read."
              }
            />
          )
        ) : (
          <ul aria-label="Your Spotify playlists" className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-5">
            {listing.items.map((playlist) => (
              <SpotifyPlaylistCard
                key={playlist.id}
                playlist={playlist}
                state={cardState(playlist.id)}
                anyStarting={starting !== null}
                onImport={() => void start(playlist.id, playlist.name)}
              />
            ))}
          </ul>
        ))}
      {listing.kind === "loaded" && listing.total > playlistPageSize && (
        <nav aria-label="Playlist pages" className="flex items-center justify-between gap-4 text-sm">
          <button
            type="button"
            disabled={offset === 0 || loading}
            onClick={() => setPage({ offset: Math.max(0, offset - playlistPageSize), query })}
            className="rounded-full px-4 py-2 font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50"
          >
            Previous
          </button>
          <span className="tabular-nums text-textMuted">
            {offset + 1}–{Math.min(offset + listing.items.length, listing.total)} of {listing.total}
          </span>
          <button
            type="button"
            disabled={offset + playlistPageSize >= listing.total || loading}
            onClick={() => setPage({ offset: offset + playlistPageSize, query })}
            className="rounded-full px-4 py-2 font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50"
          >
            Next
          </button>
        </nav>
      )}
    </div>
  );
}

/** The first job of the history that has not ended: an import that went on while away. */
const runningJob = (history: readonly ImportJob[]) => history.find((job) => !isFinalImport(job)) ?? null;

export function ImportView({ overview }: { overview: ImportOverview }) {
  const queryClient = useQueryClient();
  const linkSpotifyProfile = useLinkSpotifyProfile();
  const disconnectSpotify = useDisconnectSpotify();
  const startImport = useStartImport();
  const [history, setHistory] = useState(overview.history);
  const [target, setTarget] = useState<ImportJob | null>(() => runningJob(overview.history));
  const [disconnecting, setDisconnecting] = useState(false);
  useEffect(() => setHistory(overview.history), [overview.history]);

  // Asked afresh, once, through the overview's own read, so the cached overview follows too; a
  // failed answer keeps the history shown.
  const reloadHistory = useCallback(async () => {
    const answer = await queryClient.fetchQuery({ ...importOverviewQuery, staleTime: 0, retry: false }).catch(() => null);
    if (answer) setHistory(answer.history);
  }, [queryClient]);

  const onFinish = useCallback(
    (job: ImportJob) => {
      const { showToast, showError } = useUIStore.getState();
      if (job.status === "failed") showError(finishedMessage(job));
      else showToast(finishedMessage(job));
      // A finished import made a playlist: the overview's history and the library both changed.
      void reloadHistory();
      void reloadLibrary();
    },
    [reloadHistory],
  );
  const poller = useImportJobPoller(target, onFinish);

  function follow(job: ImportJob, name: string) {
    setTarget(job);
    useUIStore.getState().showToast(`Importing "${name}"…`);
    void reloadHistory();
  }

  async function importLink(spotifyUrl: string): Promise<boolean> {
    const answer = await startImport.mutateAsync({ spotifyUrl });
    if (!answer.ok) {
      useUIStore.getState().showError(lookUp(importLinkMessages, answer.reason) ?? generalMessage(answer.reason) ?? "Could not start the import.");
      return false;
    }
    follow(answer.job, answer.job.spotifyPlaylistName);
    return true;
  }

  async function showProfile(profile: string): Promise<boolean> {
    const answer = await linkSpotifyProfile.mutateAsync({ profile });
    if (!answer.ok) {
      useUIStore.getState().showError(lookUp(importProfileMessages, answer.reason) ?? generalMessage(answer.reason) ?? "Could not open that Spotify profile.");
      return false;
    }
    useUIStore.getState().showToast(`Showing public playlists of ${answer.connectedAccountLabel}.`);
    return true;
  }

  async function disconnect() {
    setDisconnecting(true);
    const answer = await disconnectSpotify.mutateAsync();
    setDisconnecting(false);
    if (answer.ok) {
      useUIStore.getState().showToast("Spotify disconnected.");
    } else useUIStore.getState().showError("Could not disconnect Spotify.");
  }

  const linkPart = (
    <div className="flex flex-col gap-4">
      <ImportInputForm texts={linkForm} onSubmit={importLink} />
      {poller.job && <ImportJobCard job={poller.job} onDismiss={() => setTarget(null)} />}
    </div>
  );
  const heading = <h1 className="text-3xl font-bold">Import your music</h1>;

  let body;
  if (!overview.configured) {
    body = (
      <>
        {heading}
        {linkPart}
      </>
    );
  } else if (!overview.connected) {
    body = (
      <>
        <header className="flex flex-col gap-2">
          {heading}
          <p className="max-w-3xl text-textMuted">
            Bring your Spotify playlists to Tarvello. Enter your Spotify profile to pick from your public playlists, or paste a link to any public playlist, album or
            song. We build a native Tarvello playlist you fully own, in the same order. Nothing is streamed from Spotify, and some tracks may not be available.
          </p>
        </header>
        <ImportInputForm texts={profileForm} onSubmit={showProfile} />
        <p className="text-center text-xs font-semibold tracking-widest text-textMuted uppercase">or</p>
        {linkPart}
        <div className="flex flex-wrap items-center justify-between gap-4 rounded-[16px] bg-white/4 p-5 ring-1 ring-white/8">
          <p className="max-w-xl text-sm text-textMuted">
            Private playlists need you to sign in to Spotify instead. Spotify only lets a limited number of accounts sign in to Tarvello for now.
          </p>
          <button
            type="button"
            onClick={() => void startSpotifyConnection()}
            className="rounded-full bg-[#1ed760] px-5 py-2.5 text-sm font-semibold text-[#000] outline-none hover:brightness-110 focus-visible:ring-2 focus-visible:ring-brandBright"
          >
            Sign in with Spotify
          </button>
        </div>
      </>
    );
  } else {
    const isAccount = overview.connectionKind !== "profile";
    body = (
      <>
        <header className="flex flex-wrap items-end justify-between gap-4">
          <div className="flex flex-col gap-2">
            <p className="text-sm font-semibold text-textMuted">Import your music</p>
            <h1 className="text-3xl font-bold">
              Your Spotify<br className="hidden lg:inline" /> Playlists
            </h1>
            <p className="text-textMuted">Bring your favorite Spotify music natively into Tarvello.</p>
            {overview.connectedAccountLabel && (
              <p className="text-sm text-textMuted">
                {isAccount ? "Connected as" : "Public playlists of"} <span className="font-semibold text-textBase">{overview.connectedAccountLabel}</span>
              </p>
            )}
          </div>
          <button
            type="button"
            disabled={disconnecting}
            onClick={() => void disconnect()}
            className="inline-flex items-center gap-2 rounded-full px-4 py-2 text-sm font-semibold ring-1 ring-white/15 outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:opacity-50"
          >
            {disconnecting && <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />}
            {disconnecting ? "Disconnecting…" : isAccount ? "Disconnect" : "Change profile"}
          </button>
        </header>
        {linkPart}
        <SpotifyPlaylists connectionKind={overview.connectionKind} followed={poller.job} history={history} onStarted={follow} />
      </>
    );
  }

  return (
    <div className="flex flex-col gap-8">
      {body}
      <ImportHistory jobs={history} />
    </div>
  );
}
