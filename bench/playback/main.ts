// Resident memory of the client's whole process tree (host, web and network processes) over a
// 50-song queue played through the real audio provider: every other song is stored (played
// from its file through a blob: URL), the rest streamed from the test service, and each is
// skipped after 1 s of sound. PSS, RSS and private dirty memory are printed after songs 5 and
// 50; the growth between them is what a long listening session leaks. Run by hand; see README.md.
import { toneSong } from "../../tests/e2e/harness/audio.ts";
import { inPage, reloadPage, startE2eEnvironment, waitInPage } from "../../tests/e2e/harness/index.ts";
import { delay } from "../../tests/e2e/harness/processes.ts";
import { treeMemory, type TreeMemory } from "../startup/memory.ts";

const songs = 50;
const playMs = 1000;
/** Stored copies last longer than the service's tones, so that a copy kept after its song shows. */
const storedMs = 30_000;
const indexKey = "tarvello:offline:v1";

const stored = (n: number) => n % 2 === 0;
const song = (n: number) => (stored(n) ? { ...toneSong(n), durationMs: storedMs } : toneSong(n));

const mib = (kib: number) => (kib / 1024).toFixed(1);
const line = (label: string, m: TreeMemory, blobs: number) =>
  `${label}: PSS ${mib(m.pssKiB)} MiB, RSS ${mib(m.rssKiB)} MiB, private dirty ${mib(m.privateDirtyKiB)} MiB, ${m.processes} processes, ${blobs} live blob: URLs`;

const environment = await startE2eEnvironment();
try {
  const client = await environment.launchClient([], { keyring: true });
  await inPage(
    client,
    `await window.__TARVELLO_IPC__.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" }); return null;`,
  );
  // The stored half: each song's file in the offline folder and its entry in the page's index.
  const queue = Array.from({ length: songs }, (_, i) => song(i + 1));
  const tracks: Record<string, unknown> = {};
  for (const [i, track] of queue.entries()) {
    if (!stored(i + 1)) continue;
    const url = `${environment.service.url.replace(/\/$/, "")}/offline/song/${track.id}.wav?durationMs=${storedMs}&piece=1048576`;
    const file = await inPage<{ fileName: string; bytes: number }>(
      client,
      `return await window.__TARVELLO_IPC__.invoke("offline_download", { trackId: ${JSON.stringify(track.id)}, url: ${JSON.stringify(url)} });`,
    );
    tracks[track.id] = { track, state: "done", pins: ["track"], fileName: file.fileName, bytes: file.bytes, attempts: 0, error: null, addedAt: Date.now() };
  }
  const index = {
    version: 1,
    tracks,
    collections: {},
    settings: { wifiOnly: false, offlineMode: false, backupEnabled: false, backupLimit: 50 },
  };
  await inPage(client, `localStorage.setItem(${JSON.stringify(indexKey)}, ${JSON.stringify(JSON.stringify(index))}); return null;`);
  await reloadPage(client);
  await inPage(client, waitInPage("!!(window.__tarvelloPlayer && window.__crossfadeEngine)", "the player store and the engine"));
  // Counts the page's live blob: URLs, to tell a kept stored song from other growth.
  await inPage(
    client,
    `const live = new Set();
     const create = URL.createObjectURL.bind(URL);
     const revoke = URL.revokeObjectURL.bind(URL);
     URL.createObjectURL = (object) => { const url = create(object); live.add(url); return url; };
     URL.revokeObjectURL = (url) => { live.delete(url); revoke(url); };
     window.__liveBlobUrls = () => live.size;
     return null;`,
  );

  await inPage(
    client,
    `const queue = ${JSON.stringify(queue)};
     window.__tarvelloPlayer.getState().playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
     return null;`,
  );
  let afterFive: TreeMemory | undefined;
  for (const [i, track] of queue.entries()) {
    await inPage(
      client,
      waitInPage(
        `(() => { const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === ${JSON.stringify(track.id)} && s.status === "playing" && s.progress > 0; })()`,
        `song ${i + 1} to sound`,
        // Under the control socket's 30 s limit.
        500,
      ),
    );
    await delay(playMs);
    if (i + 1 === 5) {
      afterFive = treeMemory(client.pid);
      console.log(line("after song 5", afterFive, await inPage<number>(client, "return window.__liveBlobUrls();")));
    }
    if (i + 1 === songs) break;
    await inPage(client, "window.__tarvelloPlayer.getState().next(); return null;");
  }
  const afterFifty = treeMemory(client.pid);
  console.log(line(`after song ${songs}`, afterFifty, await inPage<number>(client, "return window.__liveBlobUrls();")));
  // Where the growth is: the host, the web process (page, media elements) or the network process (blobs, loads).
  for (const process of afterFifty.perProcess) {
    const before = afterFive!.perProcess.find((p) => p.pid === process.pid);
    const growth = (field: "pssKiB" | "privateDirtyKiB") => (before ? `${mib(process[field] - before[field])} MiB` : "new");
    console.log(`  ${process.role} (${process.pid}): PSS ${mib(process.pssKiB)} MiB, growth ${growth("pssKiB")}; private dirty growth ${growth("privateDirtyKiB")}`);
  }
  console.log(
    `\ngrowth from song 5 to ${songs} (half stored, half streamed, 1 s each): ` +
      `PSS ${mib(afterFifty.pssKiB - afterFive!.pssKiB)} MiB, RSS ${mib(afterFifty.rssKiB - afterFive!.rssKiB)} MiB, ` +
      `private dirty ${mib(afterFifty.privateDirtyKiB - afterFive!.privateDirtyKiB)} MiB   (aim: under 16 MB)`,
  );
} finally {
  await environment.stop();
}
