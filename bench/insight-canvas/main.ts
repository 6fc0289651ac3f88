// Frames per second of the two insight canvases in the real host, each against a plain canvas of
// the same size filling the same number of shapes in the same run:
// - the Music DNA landscape turning slowly over 36 months × 8 genres, against 288 filled quads;
// - the playlist DNA scatter spinning with 500 songs, against 500 filled discs.
// The screens get their data from the test service, widened in the page to these sizes (the
// test world holds a few months, six genres and short playlists). Run by hand; see README.md.
import { inPage, pollPage, startE2eEnvironment, type E2eEnvironment, type TarvelloClient } from "../../tests/e2e/harness/index.ts";

const months = 36;
const genres = 8;
const songs = 500;
const measureMs = 5000;
// The landscape smooths its surface: four columns a genre (with a border genre each side) and two
// rows a month, so it fills this many faces where the data holds months × genres cells.
const landscapeFaces = ((genres + 1) * 4) * ((months - 1) * 2);
const landscape = 'canvas[aria-label^="Your genres over time"]';
const scatter = 'canvas[aria-label^="A 3D map of the playlist"]';

// Answers the page's reads of the two insight endpoints with widened copies of the service's own
// answers, and counts each canvas's frames (every frame starts by clearing its canvas).
const install = `
  const original = window.fetch.bind(window);
  const token = await window.__TARVELLO_IPC__.invoke("auth_access_token", {});
  const read = async (path) => {
    const answer = await original("api://localhost" + path, { headers: { accept: "application/json", authorization: "Bearer " + token } });
    if (!answer.ok) throw new Error(path + " answered " + answer.status);
    return answer.json();
  };
  const evolution = await read("/api/v1/dna/evolution");
  const template = evolution.months[0];
  if (!template) throw new Error("the test user has no DNA month to copy");
  const slugs = ["ambient", "synthwave", "indie-folk", "jazz", "hip-hop", "latin-pop", "blues", "metal"].slice(0, ${genres});
  const now = new Date();
  const widened = Array.from({ length: ${months} }, (_, i) => {
    const at = new Date(now.getFullYear(), now.getMonth() - (${months} - 1 - i), 1);
    const weights = slugs.map((_, g) => 1 + Math.sin(i / 5 + g) + g / 10);
    const total = weights.reduce((a, b) => a + b, 0);
    return {
      ...template,
      periodKey: at.getFullYear() + "-" + String(at.getMonth() + 1).padStart(2, "0"),
      genres: slugs.map((slug, g) => ({ slug, name: slug, share: Math.round((weights[g] / total) * 1000) / 1000 })),
    };
  });
  const library = await read("/api/v1/library");
  const playlist = library.playlists.find((p) => p.trackCount > 0) ?? library.playlists[0];
  if (!playlist) throw new Error("the test user has no playlist");
  const dna = await read("/api/v1/playlist-dna/" + encodeURIComponent(playlist.id));
  if (!dna.tracks.length) throw new Error("the playlist's DNA has no songs to copy");
  const tracks = Array.from({ length: ${songs} }, (_, i) => {
    const t = dna.tracks[i % dna.tracks.length];
    const spread = (k) => Math.abs(Math.sin(i * 12.9898 + k * 78.233)) % 1;
    return { ...t, id: t.id + "-" + i, energy: spread(1), valence: spread(2), popularity: spread(3), similar: [] };
  });
  const answers = {
    "/api/v1/dna/evolution": { months: widened, pendingMonths: 0 },
    ["/api/v1/playlist-dna/"]: { ...dna, playlist: { ...dna.playlist, trackCount: ${songs} }, tracks },
  };
  window.fetch = (input, init) => {
    const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
    for (const [path, body] of Object.entries(answers))
      if (url.includes(path)) return Promise.resolve(new Response(JSON.stringify(body), { headers: { "content-type": "application/json" } }));
    return original(input, init);
  };
  // Each drawing starts by clearing its canvas: count it, and time it from there to the end of
  // the task it runs in (a microtask runs once the drawing's script has returned), wherever the
  // screen draws (an animation frame, a React effect).
  window.__benchFrames = new Map();
  window.__benchBusy = new Map();
  const drawing = new Set();
  const clear = CanvasRenderingContext2D.prototype.clearRect;
  CanvasRenderingContext2D.prototype.clearRect = function (...args) {
    const canvas = this.canvas;
    window.__benchFrames.set(canvas, (window.__benchFrames.get(canvas) ?? 0) + 1);
    if (!drawing.has(canvas)) {
      drawing.add(canvas);
      const start = performance.now();
      queueMicrotask(() => {
        drawing.delete(canvas);
        window.__benchBusy.set(canvas, (window.__benchBusy.get(canvas) ?? 0) + performance.now() - start);
      });
    }
    return clear.apply(this, args);
  };
  return playlist.id;`;

/** Navigates inside the page, keeping what was installed above. */
const go = (client: TarvelloClient, path: string) =>
  inPage(client, `history.pushState(null, "", ${JSON.stringify(path)}); dispatchEvent(new PopStateEvent("popstate")); return null;`);

/** Frames per second drawn on the canvas `selector` over the measuring time. */
interface Rate {
  fps: number;
  /** Main-thread milliseconds a drawing takes, from clearing the canvas to the end of its task. */
  busyMs: number;
}

const measure = (client: TarvelloClient, selector: string) =>
  inPage<Rate>(
    client,
    `const canvas = document.querySelector(${JSON.stringify(selector)});
     const before = window.__benchFrames.get(canvas) ?? 0;
     const busy = window.__benchBusy.get(canvas) ?? 0;
     await new Promise((resolve) => setTimeout(resolve, ${measureMs}));
     const frames = (window.__benchFrames.get(canvas) ?? 0) - before;
     return { fps: frames / ${measureMs / 1000}, busyMs: ((window.__benchBusy.get(canvas) ?? 0) - busy) / Math.max(1, frames) };`,
  );

/**
 * Hides the screen's canvas (so its animation stops) and runs a plain canvas of the same size in
 * its place, filling `count` shapes each frame; answers its frames per second.
 */
const plainCanvas = (client: TarvelloClient, selector: string, shape: "quad" | "disc", count: number) =>
  inPage<Rate>(
    client,
    `const real = document.querySelector(${JSON.stringify(selector)});
     const box = real.getBoundingClientRect();
     real.style.display = "none";
     const canvas = document.createElement("canvas");
     const ratio = Math.min(2, devicePixelRatio || 1);
     canvas.width = Math.round(box.width * ratio);
     canvas.height = Math.round(box.height * ratio);
     Object.assign(canvas.style, { position: "fixed", left: box.left + "px", top: box.top + "px", width: box.width + "px", height: box.height + "px", zIndex: 9999 });
     document.body.append(canvas);
     const ctx = canvas.getContext("2d");
     ctx.scale(ratio, ratio);
     let frames = 0, running = true, angle = 0;
     const side = Math.ceil(Math.sqrt(${count}));
     const frame = () => {
       if (!running) return;
       frames += 1;
       angle += 0.01;
       ctx.clearRect(0, 0, box.width, box.height);
       for (let i = 0; i < ${count}; i++) {
         const x = ((i % side) + 0.5) / side, y = (Math.floor(i / side) + 0.5) / side;
         const cx = box.width * (0.5 + (x - 0.5) * Math.cos(angle)), cy = box.height * (0.2 + y * 0.6 + (x - 0.5) * Math.sin(angle) * 0.2);
         ctx.fillStyle = "hsl(" + ((i * 37) % 360) + " 70% 55% / 0.8)";
         ctx.beginPath();
         ${shape === "quad" ? `const w = box.width / side / 2, h = box.height / side / 2;
         ctx.moveTo(cx - w, cy - h); ctx.lineTo(cx + w, cy - h * 0.8); ctx.lineTo(cx + w, cy + h); ctx.lineTo(cx - w, cy + h * 0.8); ctx.closePath();` : `ctx.arc(cx, cy, 5, 0, Math.PI * 2);`}
         ctx.fill();
       }
       requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);
     await new Promise((resolve) => setTimeout(resolve, 1000));
     const before = frames;
     const busy = window.__benchBusy.get(canvas) ?? 0;
     await new Promise((resolve) => setTimeout(resolve, ${measureMs}));
     const fps = (frames - before) / ${measureMs / 1000};
     const busyMs = ((window.__benchBusy.get(canvas) ?? 0) - busy) / Math.max(1, frames - before);
     running = false;
     canvas.remove();
     real.style.display = "";
     return { fps, busyMs };`,
  );

const aim = 0.9;

interface Figures {
  landscape: Rate;
  landscapePlain: Rate;
  landscapePlainFaces: Rate;
  scatter: Rate;
  scatterPlain: Rate;
}

/** Signs a client in, turns both canvases and measures each against its plain canvas. */
async function measureClient(environment: E2eEnvironment): Promise<Figures> {
  const client = await environment.launchClient([], { keyring: true });
  try {
    await inPage(
      client,
      `for (let i = 0; i < 100 && !window.__TARVELLO_IPC__; i++) await new Promise((r) => setTimeout(r, 100));
       await window.__TARVELLO_IPC__.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" });
       window.dispatchEvent(new CustomEvent("tarvello:auth-changed"));
       return null;`,
    );
    await pollPage(client, "the signed-in page", `return Boolean(document.querySelector('[data-testid="main-scroll"]'));`, 60_000);
    const playlistId = await inPage<string>(client, install);

    await go(client, "/dna");
    await pollPage(client, "the landscape", `return Boolean(document.querySelector(${JSON.stringify(landscape)}));`, 60_000);
    const turnSlowly = (on: boolean) =>
      inPage(
        client,
        `const box = [...document.querySelectorAll("label")].find((l) => l.textContent.includes("Turn slowly")).querySelector("input");
         if (box.checked !== ${on}) box.click();
         await new Promise((resolve) => setTimeout(resolve, 1000));
         return null;`,
      );
    await turnSlowly(true);
    const landscapeFps = await measure(client, landscape);
    await turnSlowly(false);
    const landscapePlain = await plainCanvas(client, landscape, "quad", months * genres);
    const landscapePlainFaces = await plainCanvas(client, landscape, "quad", landscapeFaces);

    await go(client, `/playlist/${encodeURIComponent(playlistId)}/dna`);
    await pollPage(client, "the scatter", `return Boolean(document.querySelector(${JSON.stringify(scatter)}));`, 60_000);
    await inPage(client, `await new Promise((resolve) => setTimeout(resolve, 1000)); return null;`);
    const scatterFps = await measure(client, scatter);
    const scatterPlain = await plainCanvas(client, scatter, "disc", songs);
    return { landscape: landscapeFps, landscapePlain, landscapePlainFaces, scatter: scatterFps, scatterPlain };
  } finally {
    await client.stop();
  }
}

const line = (what: string, screen: Rate, plain: Rate) =>
  `${what}: ${screen.fps.toFixed(1)} fps, plain canvas ${plain.fps.toFixed(1)} fps, ratio ${(screen.fps / plain.fps).toFixed(2)}× (aim ≥ ${aim}×); ` +
  `drawing on the main thread ${screen.busyMs.toFixed(1)} ms a frame, plain ${plain.busyMs.toFixed(1)} ms`;

function report(figures: Figures, label = "") {
  console.log(line(`${label}landscape, ${months} months × ${genres} genres`, figures.landscape, figures.landscapePlain));
  console.log(
    `${label}  beside a plain canvas filling the same ${landscapeFaces} faces: ` +
      `${figures.landscapePlainFaces.fps.toFixed(1)} fps, ratio ${(figures.landscape.fps / figures.landscapePlainFaces.fps).toFixed(2)}×, ` +
      `plain ${figures.landscapePlainFaces.busyMs.toFixed(1)} ms a frame`,
  );
  console.log(line(`${label}scatter, ${songs} songs`, figures.scatter, figures.scatterPlain));
}

// TARVELLO_BIN_BEFORE names a second build (an earlier commit's) measured in the same run, first.
const before = process.env.TARVELLO_BIN_BEFORE;
const after = process.env.TARVELLO_BIN;
const environment = await startE2eEnvironment();
try {
  if (before) {
    process.env.TARVELLO_BIN = before;
    const earlier = await measureClient(environment);
    process.env.TARVELLO_BIN = after;
    report(earlier, "before: ");
    report(await measureClient(environment), "after: ");
  } else {
    report(await measureClient(environment));
  }
} finally {
  await environment.stop();
}
