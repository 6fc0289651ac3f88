import { useQueryClient } from "@tanstack/react-query";
import { Pause, Play, SlidersHorizontal, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { resolveArtworkUrl } from "@/api";
import type { RadioStation, RadioTune } from "@/api/contracts";
import { cn, Modal } from "@/design";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { browseKeys } from "../api/keys";
import { useDeleteRadioStation, useRadioStationsQuery } from "../api/radioStations";
import { OfflineNotice } from "../components/OfflineNotice";
import { focusRing } from "../components/styles";
import { useOnline } from "../hooks/useOnline";
import { retuneRadio, startRadio } from "../radio/radio";
import { RecommendationControls } from "../radio/RecommendationControls";
import { StationArt } from "../radio/StationArt";
import { tuneChips } from "../radio/tune";
import { TunePanel } from "../radio/TunePanel";

export const removeFailedMessage = "Couldn't remove that station.";
export const upNextLimit = 8;

const noStations: RadioStation[] = [];

/** The station list: loaded on entry, and again when a station it lacks starts playing. */
function useStations(currentId: string | null) {
  const client = useQueryClient();
  const query = useRadioStationsQuery();
  // A failed load keeps what was shown; a first load that fails shows no stations.
  const stations = query.data ?? (query.isError ? noStations : null);
  const setStations = useCallback(
    (change: (list: RadioStation[]) => RadioStation[]) => client.setQueryData<RadioStation[]>(browseKeys.radioStations(), (list) => change(list ?? [])),
    [client],
  );
  const { refetch } = query;
  const reload = useCallback(async () => void (await refetch()), [refetch]);
  const reloadedFor = useRef<string | null>(null);
  useEffect(() => {
    if (!stations || !currentId || stations.some((station) => station.id === currentId) || reloadedFor.current === currentId) return;
    reloadedFor.current = currentId;
    void reload();
  }, [currentId, stations, reload]);
  return { stations, setStations, reload };
}

function UpNext() {
  const queue = usePlayerStore((state) => state.queue);
  const queueIndex = usePlayerStore((state) => state.queueIndex);
  const upcoming = queue.slice(queueIndex + 1, queueIndex + 1 + upNextLimit);
  if (upcoming.length === 0) return null;
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-xl font-bold text-textBright">Up next on this station</h2>
      <ol className="flex flex-col gap-1">
        {upcoming.map((item, offset) => (
          <li key={item.uid}>
            <button
              type="button"
              onClick={() => usePlayerStore.getState().jumpToQueueIndex(queueIndex + 1 + offset)}
              className={cn("flex w-full items-center gap-3 rounded-lg p-2 text-left hover:bg-white/8", focusRing)}
            >
              <span className="w-5 text-right text-sm tabular-nums text-textMuted">{offset + 1}</span>
              {item.track.artworkUrl ? (
                <img src={resolveArtworkUrl(item.track.artworkUrl, 96)} alt="" className="size-10 rounded object-cover" />
              ) : (
                <span aria-hidden className="size-10 rounded bg-white/8" />
              )}
              <span className="min-w-0">
                <span className="block truncate font-medium">{item.track.title}</span>
                <span className="block truncate text-sm text-textMuted">{item.track.artists.map((artist) => artist.name).join(", ")}</span>
              </span>
            </button>
          </li>
        ))}
      </ol>
    </section>
  );
}

function Intro() {
  return (
    <section className="flex flex-col items-start gap-4 rounded-3xl bg-gradient-to-br from-purple-700/40 to-blue-700/30 p-10">
      <span className="rounded-full bg-white/15 px-3 py-1 text-xs font-bold uppercase tracking-widest">Personal Radio</span>
      <h2 className="max-w-xl text-4xl font-black tracking-tight text-textBright">Endless music from anything you love.</h2>
      <p className="max-w-xl text-textMuted">
        Open the menu on any song, artist, album or playlist and pick “Go to radio”. Stations learn from what you skip, finish and like, and you can tune
        each one.
      </p>
    </section>
  );
}

export function RadioScreen() {
  const online = useOnline();
  const currentId = usePlayerStore((state) => (state.context.type === "radio" ? state.context.id : null));
  const isPlaying = usePlayerStore((state) => state.isPlaying);
  const { stations, setStations, reload } = useStations(currentId);
  const deleteStation = useDeleteRadioStation();
  const [tuning, setTuning] = useState<{ station: RadioStation; tune: RadioTune } | null>(null);
  const [saving, setSaving] = useState(false);
  const latestTune = useRef(0);

  const featured = stations?.find((station) => station.id === currentId) ?? stations?.[0] ?? null;

  const play = async (station: RadioStation) => {
    if (station.id === currentId) return usePlayerStore.getState().togglePlayback();
    const started = await startRadio(station.seedType, station.seedId);
    if (started) void reload();
  };

  const remove = async (station: RadioStation) => {
    const deleted = await deleteStation.mutateAsync(station.id);
    if (!deleted) useUIStore.getState().showError(removeFailedMessage);
  };

  const retune = async (station: RadioStation, tune: RadioTune) => {
    const request = ++latestTune.current;
    setTuning({ station, tune });
    setSaving(true);
    const updated = await retuneRadio(station, tune);
    // Only the newest tuning decides what the list and the dialog show.
    if (request !== latestTune.current) return;
    setSaving(false);
    if (updated) setStations((list) => list.map((entry) => (entry.id === updated.id ? updated : entry)));
  };

  return (
    <div className="flex flex-col gap-10 px-4 pb-12 pt-6 md:px-8">
      {!online && <OfflineNotice>You're offline. Stations come back with the connection.</OfflineNotice>}
      <h1 className="text-4xl font-black tracking-tight text-textBright">Radio</h1>
      {featured ? (
        <section aria-label="Featured station" className="relative isolate overflow-hidden rounded-3xl p-8">
          {featured.artworkUrls[0] && (
            <img
              src={resolveArtworkUrl(featured.artworkUrls[0], 256)}
              alt=""
              aria-hidden
              className="absolute inset-0 -z-10 size-full scale-125 object-cover opacity-40 blur-3xl"
            />
          )}
          <div className="flex flex-col gap-6 md:flex-row md:items-end">
            <StationArt station={featured} className="w-48 shrink-0" />
            <div className="flex min-w-0 flex-col gap-3">
              <span className="text-xs font-bold uppercase tracking-widest">{featured.id === currentId ? "Now playing" : "Last played station"}</span>
              <h2 className="text-4xl font-black text-textBright">{featured.title}</h2>
              <p className="text-textMuted">{featured.subtitle}</p>
              {tuneChips(featured.tune).length > 0 && (
                <ul aria-label="Tuning" className="flex flex-wrap gap-2">
                  {tuneChips(featured.tune).map((chip) => (
                    <li key={chip} className="rounded-full bg-white/12 px-3 py-1 text-xs font-semibold">
                      {chip}
                    </li>
                  ))}
                </ul>
              )}
              <div className="flex items-center gap-3">
                <button
                  type="button"
                  onClick={() => void play(featured)}
                  className={cn("flex items-center gap-2 rounded-full bg-brand px-6 py-3 font-bold text-black", focusRing)}
                >
                  {featured.id === currentId && isPlaying ? <Pause aria-hidden className="size-5" /> : <Play aria-hidden className="size-5" />}
                  {featured.id === currentId && isPlaying ? "Pause" : "Play station"}
                </button>
                <button
                  type="button"
                  onClick={() => setTuning({ station: featured, tune: featured.tune })}
                  className={cn("flex items-center gap-2 rounded-full border border-white/30 px-5 py-3 font-bold", focusRing)}
                >
                  <SlidersHorizontal aria-hidden className="size-5" /> Tune
                </button>
              </div>
            </div>
          </div>
        </section>
      ) : stations === null ? (
        <div aria-label="Loading stations" className="h-72 animate-pulse rounded-3xl bg-white/6 motion-reduce:animate-none" />
      ) : (
        <Intro />
      )}
      {featured && featured.id === currentId && <UpNext />}
      {stations && stations.length > 0 && (
        <section className="flex flex-col gap-4">
          <h2 className="text-2xl font-bold text-textBright">Your stations</h2>
          <ul className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-5">
            {stations.map((station) => {
              const isCurrent = station.id === currentId;
              return (
                <li key={station.id} className="group relative flex flex-col gap-2">
                  <div className="relative">
                    <StationArt station={station} />
                    <button
                      type="button"
                      aria-label={`${isCurrent && isPlaying ? "Pause" : "Play"} ${station.title}`}
                      onClick={() => void play(station)}
                      className={cn(
                        "absolute bottom-3 right-3 grid size-12 place-items-center rounded-full bg-brand text-black opacity-0 shadow-xl group-hover:opacity-100 focus-visible:opacity-100",
                        isCurrent && "opacity-100",
                        focusRing,
                      )}
                    >
                      {isCurrent && isPlaying ? <Pause aria-hidden className="size-5" fill="currentColor" /> : <Play aria-hidden className="size-5" fill="currentColor" />}
                    </button>
                    <div className="absolute right-2 top-2 flex gap-1 opacity-0 group-hover:opacity-100 group-focus-within:opacity-100">
                      <button
                        type="button"
                        aria-label={`Tune ${station.title}`}
                        onClick={() => setTuning({ station, tune: station.tune })}
                        className={cn("rounded-full bg-black/60 p-2", focusRing)}
                      >
                        <SlidersHorizontal aria-hidden className="size-4" />
                      </button>
                      <button
                        type="button"
                        aria-label={`Remove ${station.title}`}
                        onClick={() => void remove(station)}
                        className={cn("rounded-full bg-black/60 p-2", focusRing)}
                      >
                        <Trash2 aria-hidden className="size-4" />
                      </button>
                    </div>
                  </div>
                  <span className={cn("truncate font-bold", isCurrent ? "text-brand" : "text-textBright")}>{station.title}</span>
                  <span className="truncate text-sm text-textMuted">{station.subtitle}</span>
                </li>
              );
            })}
          </ul>
        </section>
      )}
      <section className="flex flex-col gap-4">
        <h2 className="text-2xl font-bold text-textBright">Recommendation controls</h2>
        <p className="text-sm text-textMuted">Shape Autoplay, Smart Shuffle, suggestions and every station. Saved to your account.</p>
        <RecommendationControls />
      </section>
      <Modal isOpen={tuning !== null} onClose={() => setTuning(null)} title={tuning ? `Tune ${tuning.station.title}` : undefined}>
        {tuning && (
          <div className="flex flex-col gap-5">
            <div className="flex items-center gap-4">
              <StationArt station={tuning.station} className="w-16 shrink-0" />
              <div className="min-w-0">
                <span className="block text-xs font-bold uppercase tracking-widest text-textMuted">Tune</span>
                <span className="block truncate font-bold">{tuning.station.title}</span>
              </div>
            </div>
            <TunePanel tune={tuning.tune} onChange={(tune) => void retune(tuning.station, tune)} />
            <p role="status" className="text-sm text-textMuted">
              {saving
                ? "Saving…"
                : tuning.station.id === currentId
                  ? "The songs after this one follow your tuning."
                  : "Saved. It applies the next time this station plays."}
            </p>
          </div>
        )}
      </Modal>
    </div>
  );
}
