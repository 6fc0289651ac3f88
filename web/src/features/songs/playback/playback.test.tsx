import { seededRandom } from "@/design/seededRandom";
import { act, renderHook } from "@testing-library/react";
import { createStore } from "zustand";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { disconnectPlayer, standInPlayer } from "@/testing/standInPlayer";
import { apiEndpoints, type TrackView } from "@/api";
import { apiFailure } from "@/api/client";
import { albumPath, artistPath, entityPath, segmentPath, trackPath } from "../paths";
import { connectPlayer, type PlayerControls } from "./player";
import { resolveEntityTracks, resolveTrackById } from "./resolvers";
import { useEntityPlayback } from "./useEntityPlayback";
import { usePlayTrackById } from "./usePlayTrackById";

const wireTrack = (n: number) => ({
  id: `tarvello:track:t${n}`,
  title: `Song ${n}`,
  artists: [{ id: "tarvello:artist:a1", name: "Aurora Vale" }],
  albumId: "alb-1",
  albumTitle: "Album",
  artworkUrl: null,
  durationMs: 1000,
  isExplicit: false,
});
const wireTracks = (count: number) => Array.from({ length: count }, (_, i) => wireTrack(i + 1));
const ids = (tracks: readonly TrackView[] | undefined) => (tracks ?? []).map((t) => t.id.replace("tarvello:track:", ""));

const ok = <T,>(value: T) => ({ ok: true as const, value });
const failed = (code: string) => ({ ok: false as const, failure: apiFailure(code, "x") });

// The answers stand in for the service; only the fields the resolvers read are filled.
function answerAlbum(tracks: ReturnType<typeof wireTrack>[], title = "Album") {
  return vi.spyOn(apiEndpoints, "fetchAlbumDetail").mockResolvedValue(ok({ title, tracks }) as never);
}


beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  disconnectPlayer();
});

describe("entity paths", () => {
  it.each([
    { id: "tarvello:artist:AC/DC", path: "/artist/AC%2FDC" },
    { id: "a b?c#d", path: "/artist/a%20b%3Fc%23d" },
    { id: "..", path: "/artist/%2E%2E" },
    { id: "spotify:artist:abc", path: "/artist/abc" },
    { id: "tarvello:artist:A: B", path: "/artist/A%3A%20B" },
  ])("keep the id $id one segment", ({ id, path }) => {
    expect(entityPath("artist", id)).toBe(path);
  });

  it.each([
    { name: "A: B", path: "/artist/A%3A%20B" },
    { name: "AC/DC", path: "/artist/AC%2FDC" },
    { name: "..", path: "/artist/%2E%2E" },
  ])("keep the whole name $name as the id", ({ name, path }) => {
    expect(segmentPath("artist", name)).toBe(path);
  });

  // The song menu's and the rows' links take the same road as every other entity link.
  it.each([
    { name: "an artist known by name", build: artistPath, id: "tarvello:artist:A: B", path: "/artist/A%3A%20B" },
    { name: "an artist id of dots", build: artistPath, id: "..", path: "/artist/%2E%2E" },
    { name: "an album id with a slash", build: albumPath, id: "tarvello:album:x/y", path: "/album/x%2Fy" },
    { name: "a track id with spaces around", build: trackPath, id: " tarvello:track:t1 ", path: "/track/t1" },
  ])("song links keep $name one segment", ({ build, id, path }) => {
    expect(build(id)).toBe(path);
  });
});

describe("resolvers", () => {
  it.each([
    { name: "128 characters are looked up", id: "x".repeat(128), requested: true },
    { name: "129 characters are refused", id: "x".repeat(129), requested: false },
    { name: "blank text is refused", id: "   ", requested: false },
    { name: "a number is refused", id: 42, requested: false },
  ])("track id: $name", async ({ id, requested }) => {
    const fetch = vi.spyOn(apiEndpoints, "fetchTrackDetail").mockResolvedValue(ok({ track: wireTrack(1) }) as never);
    const result = await resolveTrackById(id);
    expect(fetch).toHaveBeenCalledTimes(requested ? 1 : 0);
    expect(result.ok).toBe(requested);
    if (!result.ok) expect(result.reason).toBe("not_found");
  });

  it.each([
    { code: "unauthenticated", reason: "unauthenticated" },
    { code: "network", reason: "not_found" },
    { code: "http_error", reason: "not_found" },
  ])("a track request failing with $code answers $reason", async ({ code, reason }) => {
    vi.spyOn(apiEndpoints, "fetchTrackDetail").mockResolvedValue(failed(code));
    expect(await resolveTrackById("t1")).toEqual({ ok: false, reason });
  });

  it("reads each kind's tracks and label", async () => {
    answerAlbum(wireTracks(2), "Morning Tones");
    vi.spyOn(apiEndpoints, "fetchArtistDetail").mockResolvedValue(ok({ name: "Aurora", topTracks: wireTracks(1) }) as never);
    const genre = vi.spyOn(apiEndpoints, "fetchGenreFeed").mockResolvedValue(ok({ genre: { name: "Rock" }, tracks: wireTracks(3) }) as never);
    vi.spyOn(apiEndpoints, "fetchPlaylistDetail").mockResolvedValue(
      ok({ detail: { name: "Mix", entries: [{ track: wireTrack(7) }, { track: wireTrack(5) }] } }) as never,
    );
    expect(await resolveEntityTracks("album", "a")).toMatchObject({ ok: true, label: "Morning Tones" });
    expect(await resolveEntityTracks("artist", "r")).toMatchObject({ ok: true, label: "Aurora" });
    expect(await resolveEntityTracks("genre", "genre:rock")).toMatchObject({ ok: true, label: "Rock" });
    expect(genre).toHaveBeenCalledWith("rock", 1);
    const playlist = await resolveEntityTracks("playlist", "p");
    expect(playlist.ok && ids(playlist.tracks)).toEqual(["t7", "t5"]);
  });

  it("answers not_found for a failure or a missing playlist and empty for no tracks", async () => {
    vi.spyOn(apiEndpoints, "fetchAlbumDetail").mockResolvedValue(failed("not_found"));
    vi.spyOn(apiEndpoints, "fetchArtistDetail").mockResolvedValue(ok({ name: "Quiet", topTracks: [] }) as never);
    vi.spyOn(apiEndpoints, "fetchPlaylistDetail").mockResolvedValue(ok({ detail: null }) as never);
    expect(await resolveEntityTracks("album", "a")).toEqual({ ok: false, reason: "not_found" });
    expect(await resolveEntityTracks("artist", "r")).toEqual({ ok: false, reason: "empty" });
    expect(await resolveEntityTracks("playlist", "p")).toEqual({ ok: false, reason: "not_found" });
  });
});

describe("useEntityPlayback", () => {
  it("starts a 25-track album with 10 queued and adds the other 15 as context 100 ms later", async () => {
    const player = standInPlayer();
    answerAlbum(wireTracks(25), "Long Album");
    const { result } = renderHook(() => useEntityPlayback("album", "alb-1"));
    await act(() => result.current.toggle());

    expect(player.playTrack).toHaveBeenCalledTimes(1);
    const [first, options] = vi.mocked(player.playTrack).mock.calls[0] ?? [];
    expect(first?.id).toBe("tarvello:track:t1");
    expect(ids(options?.contextTracks)).toEqual(ids(wireTracks(10).map((t) => ({ ...t, artists: [] }) as TrackView)));
    expect(options?.context).toEqual({ type: "album", id: "alb-1", label: "Long Album" });
    expect(player.enqueueTracks).not.toHaveBeenCalled();

    act(() => vi.advanceTimersByTime(100));
    const [rest, source] = vi.mocked(player.enqueueTracks).mock.calls[0] ?? [];
    expect(rest).toHaveLength(15);
    expect(rest?.[0]?.id).toBe("tarvello:track:t11");
    expect(source).toBe("context");
    expect(result.current.isCurrentContext).toBe(true);
    expect(result.current.isPlaying).toBe(true);
  });

  it("does not add one album's tail to another album started within 100 ms", async () => {
    const player = standInPlayer();
    answerAlbum(wireTracks(25));
    const first = renderHook(() => useEntityPlayback("album", "alb-1"));
    const second = renderHook(() => useEntityPlayback("album", "alb-2"));
    await act(() => first.result.current.toggle());
    act(() => vi.advanceTimersByTime(50));
    answerAlbum(wireTracks(4));
    await act(() => second.result.current.toggle());
    act(() => vi.advanceTimersByTime(200));
    expect(player.playTrack).toHaveBeenCalledTimes(2);
    expect(player.enqueueTracks).not.toHaveBeenCalled();
  });

  it("does not add the tail once the player left the context meanwhile", async () => {
    const player = standInPlayer();
    const store = { set: (context: PlayerControls["context"]) => player.playTrack(wireTrack(99) as TrackView, { context: context ?? undefined }) };
    answerAlbum(wireTracks(12));
    const { result } = renderHook(() => useEntityPlayback("album", "alb-1"));
    await act(() => result.current.toggle());
    act(() => store.set({ type: "radio", id: "station", label: null }));
    act(() => vi.advanceTimersByTime(100));
    expect(player.enqueueTracks).not.toHaveBeenCalled();
  });

  it("with shuffle starts at a random track and shuffles the rest, the same for the same seed", async () => {
    const orders: string[][] = [];
    for (let run = 0; run < 2; run += 1) {
      const player = standInPlayer({ shuffle: "normal" });
      vi.spyOn(Math, "random").mockImplementation(seededRandom(7));
      const tracks = wireTracks(6).map((t) => ({ ...t })) as TrackView[];
      const { result } = renderHook(() => useEntityPlayback("playlist", "p1", tracks, "Mix"));
      await act(() => result.current.toggle());
      const [firstTrack, options] = vi.mocked(player.playTrack).mock.calls[0] ?? [];
      orders.push(ids(options?.contextTracks));
      expect(options?.contextTracks?.[0]).toBe(firstTrack);
      vi.mocked(Math.random).mockRestore();
    }
    expect(orders[0]).toEqual(orders[1]);
    expect([...(orders[0] ?? [])].sort()).toEqual(["t1", "t2", "t3", "t4", "t5", "t6"]);
    expect(orders[0]).not.toEqual(["t1", "t2", "t3", "t4", "t5", "t6"]);
  });

  it("with shuffle and one track plays that track without drawing a random number", async () => {
    const player = standInPlayer({ shuffle: "normal" });
    const random = vi.spyOn(Math, "random");
    const { result } = renderHook(() => useEntityPlayback("playlist", "p1", [wireTrack(1)] as TrackView[], null));
    await act(() => result.current.toggle());
    expect(vi.mocked(player.playTrack).mock.calls[0]?.[0]?.id).toBe("tarvello:track:t1");
    expect(random).not.toHaveBeenCalled();
  });

  it("plays liked songs under the liked context with no id, and without tracks says so and sends nothing", async () => {
    const player = standInPlayer();
    const request = vi.spyOn(apiEndpoints, "fetchPlaylistDetail");
    const empty = renderHook(() => useEntityPlayback("liked", "liked"));
    await act(() => empty.result.current.toggle());
    expect(empty.result.current.errorMessage).toBe("There is nothing to play here yet.");
    expect(request).not.toHaveBeenCalled();
    expect(player.playTrack).not.toHaveBeenCalled();

    const full = renderHook(() => useEntityPlayback("liked", "liked", [wireTrack(1)] as TrackView[], "Liked Songs"));
    await act(() => full.result.current.toggle());
    expect(vi.mocked(player.playTrack).mock.calls[0]?.[1]?.context).toEqual({ type: "liked_songs", id: null, label: "Liked Songs" });
  });

  it("pauses the playing context and resumes it when paused, without restarting", async () => {
    const player = standInPlayer({ context: { type: "album", id: "alb-1", label: "A" }, isPlaying: false });
    const request = answerAlbum(wireTracks(3));
    const { result } = renderHook(() => useEntityPlayback("album", "alb-1"));
    expect(result.current.isCurrentContext).toBe(true);
    await act(() => result.current.toggle());
    expect(player.resume).toHaveBeenCalledTimes(1);
    await act(() => result.current.toggle());
    expect(player.pause).toHaveBeenCalledTimes(1);
    expect(player.playTrack).not.toHaveBeenCalled();
    expect(request).not.toHaveBeenCalled();
  });

  it("does nothing while a shared session withholds control", async () => {
    const player = standInPlayer({ jam: { canControlPlayback: false, canAddToQueue: true }, context: { type: "album", id: "alb-1", label: null }, isPlaying: true });
    const request = answerAlbum(wireTracks(3));
    const current = renderHook(() => useEntityPlayback("album", "alb-1"));
    const other = renderHook(() => useEntityPlayback("album", "alb-2"));
    await act(() => current.result.current.toggle());
    await act(() => other.result.current.toggle());
    expect(player.pause).not.toHaveBeenCalled();
    expect(player.playTrack).not.toHaveBeenCalled();
    expect(request).not.toHaveBeenCalled();
  });

  it.each([
    { name: "an artist without top tracks", answer: ok({ name: "Quiet", topTracks: [] }), message: "There is nothing to play here yet." },
    { name: "an unknown artist", answer: failed("not_found"), message: "This is no longer available." },
    { name: "a thrown failure", answer: new Error("boom"), message: "Playback is unavailable right now." },
  ])("explains $name", async ({ answer, message }) => {
    const player = standInPlayer();
    const spy = vi.spyOn(apiEndpoints, "fetchArtistDetail");
    if (answer instanceof Error) spy.mockRejectedValue(answer);
    else spy.mockResolvedValue(answer as never);
    const { result } = renderHook(() => useEntityPlayback("artist", "r1"));
    await act(() => result.current.toggle());
    expect(result.current.errorMessage).toBe(message);
    expect(result.current.isLoading).toBe(false);
    expect(player.playTrack).not.toHaveBeenCalled();
  });
});

describe("usePlayTrackById", () => {
  it("plays an album by its bare id, in batches, under that same id", async () => {
    const player = standInPlayer();
    const request = answerAlbum(wireTracks(25), "Long Album");
    const { result } = renderHook(() => usePlayTrackById());
    await act(() => result.current.play("tarvello:album:alb-9", undefined, "album"));
    expect(request).toHaveBeenCalledWith("alb-9");
    const [, options] = vi.mocked(player.playTrack).mock.calls[0] ?? [];
    expect(options?.context).toEqual({ type: "album", id: "alb-9", label: "Long Album" });
    expect(options?.contextTracks).toHaveLength(10);
    act(() => vi.advanceTimersByTime(100));
    expect(vi.mocked(player.enqueueTracks).mock.calls[0]?.[0]).toHaveLength(15);
  });

  it("plays a song alone, or under the given context, after asking for its stream address", async () => {
    const prefetch = vi.fn();
    const player = standInPlayer();
    connectPlayer(createStore<PlayerControls>()(() => player), prefetch);
    vi.spyOn(apiEndpoints, "fetchTrackDetail").mockResolvedValue(ok({ track: wireTrack(3) }) as never);
    const { result } = renderHook(() => usePlayTrackById());
    await act(() => result.current.play("t3"));
    expect(prefetch).toHaveBeenCalledWith("t3");
    expect(vi.mocked(player.playTrack).mock.calls[0]).toHaveLength(1);
    const context = { type: "search" as const, id: null, label: "Search" };
    await act(() => result.current.play("t3", context, "track"));
    expect(vi.mocked(player.playTrack).mock.calls[1]?.[1]).toEqual({ context });
  });

  it.each([
    { name: "an unknown song", answer: failed("not_found"), message: "That track is no longer available from the provider." },
    { name: "an expired session", answer: failed("unauthenticated"), message: "Your session expired. Sign in again to keep listening." },
    { name: "a thrown failure", answer: new Error("x"), message: "Playback is unavailable right now." },
  ])("explains $name", async ({ answer, message }) => {
    standInPlayer();
    const spy = vi.spyOn(apiEndpoints, "fetchTrackDetail");
    if (answer instanceof Error) spy.mockRejectedValue(answer);
    else spy.mockResolvedValue(answer as never);
    const { result } = renderHook(() => usePlayTrackById());
    await act(() => result.current.play("t1"));
    expect(result.current.errorMessage).toBe(message);
  });

  it("ignores a second play while the first is loading, and every play without control", async () => {
    const player = standInPlayer();
    let answer: (value: unknown) => void = () => {};
    const request = vi.spyOn(apiEndpoints, "fetchTrackDetail").mockImplementation(() => new Promise((resolve) => (answer = resolve)) as never);
    const { result } = renderHook(() => usePlayTrackById());
    let firstPlay: Promise<void> = Promise.resolve();
    act(() => {
      firstPlay = result.current.play("t1");
    });
    expect(result.current.isLoading).toBe(true);
    await act(() => result.current.play("t2"));
    expect(request).toHaveBeenCalledTimes(1);
    await act(async () => {
      answer(ok({ track: wireTrack(1) }));
      await firstPlay;
    });
    expect(player.playTrack).toHaveBeenCalledTimes(1);

    standInPlayer({ jam: { canControlPlayback: false, canAddToQueue: false } });
    await act(() => result.current.play("t1"));
    expect(request).toHaveBeenCalledTimes(1);
  });
});
