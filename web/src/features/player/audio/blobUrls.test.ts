import { describe, expect, it, vi } from "vitest";
import { act } from "@testing-library/react";
import { player, settle, tracks } from "@/testing/player";
import { fakeOffline } from "./audioTestKit";
import { installSessionFixture, answerSongsByUrl, engine, forgetSession, offline, play, revoked, session, setOffline, start, streamOf } from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

describe("stored songs as blob: URLs", () => {
  it("revokes every blob: URL exactly once, when its element lets go of it", async () => {
    answerSongsByUrl();
    setOffline(fakeOffline(["a", "b", "c", "d"]));
    engine.holdFade = true;
    const heldRevoked = () => revoked.filter((url) => url === engine.a.src || url === engine.b.src);
    start();
    const queue = tracks("a", "b", "c", "d");
    play(queue[0], queue);
    await settle();
    // "a" plays; "b" waits preloaded in the idle element.
    expect(engine.preloadUrl).toHaveBeenCalledWith(expect.stringMatching(/b\.audio$/));
    expect(revoked).toEqual([]);

    act(() => player().next());
    await settle();
    // "b" reuses its preloaded copy; "a" is still fading out, so its copy stays.
    expect(offline.made.filter((u) => u.endsWith("b.audio"))).toHaveLength(1);
    expect(revoked).not.toContain(offline.made[0]);
    expect(heldRevoked()).toEqual([]);
    engine.finishFade();
    expect(revoked).toContain(offline.made[0]);

    // Replaced by a jump, then cleared, then the end of the provider.
    act(() => player().jumpToQueueIndex(3));
    await settle();
    engine.finishFade();
    engine.tick(1);
    expect(heldRevoked()).toEqual([]);
    act(() => player().clearQueue());
    await settle();
    expect(heldRevoked()).toEqual([]);
    session?.stop();
    forgetSession();
    expect([...revoked].sort()).toEqual([...offline.made].sort());
    expect(new Set(revoked).size).toBe(revoked.length);
  });

  it("keeps a preloaded copy that waits for the fading element, and plays it without opening it again", async () => {
    answerSongsByUrl();
    setOffline(fakeOffline(["a", "b", "c"]));
    engine.holdFade = true;
    start();
    const queue = tracks("a", "b", "c");
    play(queue[0], queue);
    await settle();
    act(() => player().next());
    await settle();
    // "a" still fades out in the idle element, so "c" waits; the sweeps of the playing track's
    // events leave its copy alone.
    const copyOfC = offline.made.find((u) => u.endsWith("c.audio"));
    expect(copyOfC).toBeDefined();
    expect(engine.pendingPreload).toBe(copyOfC);
    engine.tick(1);
    expect(revoked).not.toContain(copyOfC);
    engine.finishFade();
    expect(engine.idle.src).toBe(copyOfC);

    act(() => player().next());
    await settle();
    expect(engine.active.src).toBe(copyOfC);
    expect(offline.made.filter((u) => u.endsWith("c.audio"))).toHaveLength(1);
    expect(revoked).not.toContain(copyOfC);
  });

  it("revokes a copy whose load was overtaken before it reached an element", async () => {
    const slow = fakeOffline(["a"]);
    let release: (url: string) => void = () => undefined;
    slow.toPlayableUrl = () => new Promise((resolve) => (release = resolve));
    setOffline(slow);
    answerSongsByUrl();
    start();
    const [a, b] = tracks("a", "b");
    play(a, [a, b]);
    play(b, [a, b]);
    await settle();
    release("blob:app://localhost/late");
    await settle();
    expect(revoked).toEqual(["blob:app://localhost/late"]);
    expect(engine.playUrl.mock.calls.map((c) => c[0])).toEqual([streamOf("b")]);
  });
});

describe("what a long session keeps", () => {
  type Move = "next" | "previous" | "removeNext" | "jumpLast";
  const ids = Array.from({ length: 14 }, (_, i) => `s${i + 1}`);
  const moves: Record<Move, () => void> = {
    next: () => player().next(),
    previous: () => player().previous(),
    removeNext: () => {
      const s = player();
      const next = s.queue[s.queueIndex + 1];
      if (next) s.removeFromQueue(next.uid);
    },
    jumpLast: () => player().jumpToQueueIndex(player().queue.length - 1),
  };
  const skips = Array<Move>(12).fill("next");
  const live = () => offline.made.filter((url) => !revoked.includes(url));
  // "blob:app://localhost/3-s4.audio" and "http://svc/s4/320kbps" are both song "s4".
  const songOf = (src: string) => /-(\w+)\.audio$/.exec(src)?.[1] ?? /svc\/(\w+)\//.exec(src)?.[1] ?? src;

  // Each case plays the queue from its first song, makes its moves (each fade finished), and
  // names the songs the elements may still hold: the current one and, where the queue has
  // one, the next one preloaded. Whatever else they held is let go, its stored copy revoked.
  it.each<{ name: string; stored: (i: number) => boolean; moves: Move[]; holds: string[] }>([
    { name: "twelve skips, every song stored", stored: () => true, moves: skips, holds: ["s13", "s14"] },
    { name: "twelve skips, every other song stored", stored: (i) => i % 2 === 0, moves: skips, holds: ["s13", "s14"] },
    { name: "skips and steps back", stored: () => true, moves: ["next", "next", "next", "previous", "next", "next", "previous"], holds: ["s4", "s5"] },
    { name: "a jump to the last song", stored: () => true, moves: ["next", "jumpLast"], holds: ["s14"] },
    { name: "the preloaded last song taken out of the queue", stored: () => true, moves: [...skips, "removeNext"], holds: ["s13"] },
    { name: "the preloaded last song, streamed, taken out", stored: (i) => i !== 14, moves: [...skips, "removeNext"], holds: ["s13"] },
  ])("$name: only the current and the next song stay", async ({ stored, moves: made, holds }) => {
    answerSongsByUrl();
    setOffline(fakeOffline(ids.filter((_, i) => stored(i + 1))));
    start();
    const queue = tracks(...ids);
    play(queue[0], queue);
    await settle();
    for (const move of made) {
      act(moves[move]);
      await settle();
      engine.tick(1);
    }
    expect(songOf(engine.active.src)).toBe(holds[0]);
    const held = [engine.a.src, engine.b.src].filter((src) => src !== "").map(songOf);
    expect(holds).toEqual(expect.arrayContaining(held));
    expect(held).toEqual(expect.arrayContaining(live().map(songOf)));
    if (stored(ids.indexOf(holds[0]) + 1)) expect(live().map(songOf)).toContain(holds[0]);
  });
});
