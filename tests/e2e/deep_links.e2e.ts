import assert from "node:assert/strict";
import { it } from "node:test";
import { describeWithClient, reloadPage, untilInPage } from "./harness/index.ts";

describeWithClient("deep links", {}, (suite) => {
  it("brings a second start's link to the running page once it listens", async () => {
    await suite.client.evalInPage(`
      window.__navigations = [];
      window.__TARVELLO_IPC__.on("tarvello://navigate", (payload) => window.__navigations.push(payload));
      return await window.__TARVELLO_IPC__.invoke("deep_link_ready");`);
    assert.equal(await suite.client.secondStart(["tarvello://track/abc"]), 0);
    // The deep-link service announces a lone link and the argument scan routes it too.
    const seen = await untilInPage(suite.client, "window.__navigations.length >= 2 && window.__navigations", "two navigations");
    assert.deepEqual(seen, [{ path: "/track/abc" }, { path: "/track/abc" }]);
  });

  it("ignores links that are not the application's", async () => {
    // The page listens as the case before left it, or starts listening here after a reload.
    await suite.client.evalInPage(`
      if (!window.__navigations) {
        window.__TARVELLO_IPC__.on("tarvello://navigate", (payload) => window.__navigations.push(payload));
        await window.__TARVELLO_IPC__.invoke("deep_link_ready");
      }
      window.__navigations = [];
      return null;`);
    assert.equal(await suite.client.secondStart(["tarvello://Track/abc", "tarvello://track/a%20b", "https://example.com/"]), 0);
    assert.equal(await suite.client.secondStart(["tarvello://album/last"]), 0);
    const seen = await untilInPage(suite.client, "window.__navigations.length >= 2 && window.__navigations", "two navigations");
    assert.deepEqual(seen, [{ path: "/album/last" }, { path: "/album/last" }]);
  });

  it("keeps a link that arrives while the page reloads for the new page", async () => {
    await reloadPage(suite.client);
    assert.equal(await suite.client.secondStart(["tarvello://artist/meanwhile"]), 0);
    // The host hands the path over when asked, or, to a page that installed its own bridge
    // first, sends it as an event; the page then goes there once the event reaches it, and,
    // signed out, its gate moves on to the sign-in screen with the path as "next".
    await suite.client.evalInPage(`window.__waitingLink = await window.__TARVELLO_IPC__.invoke("deep_link_ready"); return null;`);
    const outcome = await untilInPage(
      suite.client,
      `(() => { const at = window.__waitingLink ?? new URLSearchParams(location.search).get("next") ?? location.pathname; return (window.__waitingLink || at === "/artist/meanwhile") && at; })()`,
      "the link's path in the reloaded page",
    );
    assert.equal(outcome, "/artist/meanwhile");
  });
});
