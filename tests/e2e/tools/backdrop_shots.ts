// Photographs the album page with a song playing (the window's backdrop drawn from its artwork)
// in both themes at 940×600 and 1920×1080, into $TARVELLO_SHOTS, to compare builds by eye.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { it } from "node:test";
import { accounts, click, goTo, inPage, pollPage, reloadPage, setWindowSize, signIn, startE2eEnvironment, untilInPage } from "../harness/index.ts";
import { delay } from "../harness/processes.ts";

const shots = process.env.TARVELLO_SHOTS ?? "/tmp/backdrop-shots";
const row = '[role="grid"][aria-label="Harbor Lights"] [role="row"][aria-label="Coastline 1986"]';

it("photographs the backdrop", async () => {
  await mkdir(shots, { recursive: true });
  const environment = await startE2eEnvironment();
  try {
    const client = await environment.launchClient();
    await signIn(client, accounts.listener);
    for (const theme of ["dark", "light"] as const) {
      await inPage(client, `localStorage.setItem("tarvello:appearance", JSON.stringify({ value: { mode: "${theme}" }, updatedAt: Date.now() + 3_600_000 })); return null;`);
      await reloadPage(client);
      await pollPage(client, `the ${theme} theme`, `return document.documentElement.dataset.theme === "${theme}" && !!window.__tarvelloPlayer`);
      await goTo(client, "/album/alb-02");
      await click(client, `${row} button[aria-label^="Play"]`);
      await untilInPage(client, `window.__tarvelloPlayer.getState().isPlaying`, "the song to play");
      await delay(1000);
      await client.screenshot(path.join(shots, `${theme}-playing.png`));
      await inPage(client, `window.__tarvelloPlayer.getState().pause(); return null;`);
      for (const [width, height] of [[940, 600], [1920, 1080]]) {
        await setWindowSize(client, width, height);
        await delay(2500);
        await client.screenshot(path.join(shots, `${theme}-${width}x${height}.png`));
      }
    }
  } finally {
    await environment.stop();
  }
});
