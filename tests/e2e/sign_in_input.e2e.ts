// Signing in as a user does: the pointer and the keyboard on the test display, not scripts
// in the page.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { it } from "node:test";
import { click, describeWithClient, imageStats, meanLuminance, openPage, press, type, pollPage as waitFor } from "./harness/index.ts";

const shots = process.env.TARVELLO_SHOTS ?? path.resolve(import.meta.dirname, "../../build/e2e-screenshots");

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024", name: "Test Listener" };

describeWithClient("signing in with the keyboard and the pointer", { launch: { keyring: true } }, (suite) => {
  const waitInPage = (what: string, script: string, ms?: number) => waitFor(suite.client, what, script, ms);

  const field = (name: string) => `document.querySelector('input[name="${name}"]')?.value`;

  // Types into a field with real key events and waits until the page has taken all of them, so
  // the next click cannot overtake keys still on their way.
  const typeInto = async (name: string, text: string) => {
    await click(suite.client, `input[name="${name}"]`);
    await type(suite.client, text);
    await waitInPage(`the ${name} field did not receive what was typed`, `return ${field(name)} === ${JSON.stringify(text)}`, 15_000);
  };

  // The sign-in form once the page has settled: the start-up check is done and the providers asked
  // (the click waits for the field to stand still and be within reach).
  const formReady = `return !!document.querySelector('input[name="email"]') && !document.querySelector('[role="status"][aria-label="Loading"]') && document.readyState === "complete"`;

  it("types the test user's e-mail and password into the sign-in form and lands signed in", async () => {
    const { client } = suite;
    await waitInPage("the sign-in form did not show", formReady);
    await typeInto("email", listener.email);
    await typeInto("password", listener.password);
    // What arrived in the fields came through the keyboard: the page saw trusted key events.
    assert.deepEqual(await client.evalInPage(`return [${field("email")}, ${field("password")}]`), [listener.email, listener.password]);

    // The e-mail form's own button: the provider buttons above it submit their forms too.
    await click(client, 'button[type="submit"]:not([name="provider"])');

    // The title bar's account menu carries the user's initial once the layout shows.
    await waitInPage(
      "the signed-in layout did not show the user's account menu",
      `const menu = document.querySelector('[data-testid="app-layout"] header button[aria-label="Account menu"]');
       return menu && menu.textContent.trim() === ${JSON.stringify(listener.name[0])} ? location.pathname : null;`,
    );
    assert.equal(await client.evalInPage("return location.pathname"), "/home");
    const status = (await client.evalInPage('return await window.__TARVELLO_IPC__.invoke("auth_status", {})')) as {
      signedIn: boolean;
      user: { email: string } | null;
    };
    assert.equal(status.signedIn, true);
    assert.equal(status.user?.email, listener.email);
  });

  it("shows the service's sentence for a wrong password typed and sent with the Enter key", async () => {
    const { client } = suite;
    await client.evalInPage('await window.__TARVELLO_IPC__.invoke("auth_logout", {}); return null;');
    await openPage(client, "/login");
    await waitInPage("the sign-in form did not come back", formReady);
    await typeInto("email", listener.email);
    await typeInto("password", "not-the-password");
    await press(client, "Return");

    const alert = await waitInPage("no refusal was shown", `return document.querySelector('[role="alert"]')?.textContent ?? null`);
    assert.equal(alert, "That e-mail and password do not match.");
    assert.equal(await client.evalInPage("return location.pathname"), "/login");
  });

  it("draws the sign-in background into every corner of a maximised window", async () => {
    const { client } = suite;
    // Signed out as the case before leaves the client, or here when it did not get so far.
    if ((await client.evalInPage(formReady)) !== true) {
      await client.evalInPage('await window.__TARVELLO_IPC__.invoke("auth_logout", {}); return null;');
      await openPage(client, "/login");
    }
    await client.evalInPage(`await window.__TARVELLO_IPC__.invoke("plugin:window|maximize"); return null;`);
    await waitInPage("the window did not fill the screen", `return innerWidth >= 1900 && innerHeight >= 1000`);
    await waitInPage("the sign-in form did not settle", formReady);
    await waitInPage("the screen kept animating", `return document.getAnimations().every((a) => a.playState !== "running")`);
    // The still background is drawn again on the resize; give the web view a moment to paint it.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await mkdir(shots, { recursive: true });
    const file = path.join(shots, "sign-in-1920.png");
    await client.screenshot(file);
    // The corners lie outside the card and away from the window buttons; the glow of the
    // background reaches each of them (a black corner was a part of the window left undrawn).
    const corner = 120;
    const { width, height } = imageStats(file);
    const corners = {
      topLeft: meanLuminance(file, { x: 0, y: 60, width: corner, height: corner }),
      bottomLeft: meanLuminance(file, { x: 0, y: height - corner, width: corner, height: corner }),
      bottomRight: meanLuminance(file, { x: width - corner, y: height - corner, width: corner, height: corner }),
    };
    for (const [name, luminance] of Object.entries(corners)) assert.ok(luminance > 8, `the ${name} corner is black: ${JSON.stringify(corners)}`);
  });
});
