// The system browser of the end-to-end tests: a stand-in that only writes down what it is
// asked to open, so that a test can follow the address itself.
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import type { TarvelloClient } from "./client.ts";
import { delay } from "./processes.ts";

/**
 * A stand-in browser in the client's own folders: the desktop's default handler of http and
 * https links, which only writes down each address it is asked to open. GIO finds it through the
 * client's XDG folders exactly as it would find a real browser.
 */
export async function installTestBrowser(client: TarvelloClient): Promise<string> {
  const opened = path.join(client.root, "browser-opened.txt");
  const program = path.join(client.root, "home", "test-browser");
  await writeFile(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(program, 0o755);
  const applications = path.join(client.root, "data", "applications");
  await mkdir(applications, { recursive: true });
  await writeFile(
    path.join(applications, "test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${program} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await writeFile(
    path.join(client.root, "config", "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=test-browser.desktop\nx-scheme-handler/https=test-browser.desktop\n",
  );
  return opened;
}

/** The last address the stand-in browser was asked to open. */
export async function waitForOpenedUrl(file: string, ms = 15_000): Promise<string> {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    const text = await readFile(file, "utf8").catch(() => "");
    const last = text.trim().split("\n").filter(Boolean).at(-1);
    if (last) return last;
    await delay(50);
  }
  throw new Error(`the browser was not asked to open anything within ${ms} ms`);
}
