// Signing in as a user does: the pointer and the keyboard on the test display, not scripts
// in the page.
import assert from "node:assert/strict";
import { it } from "node:test";
import { click, describeWithClient, press, type, pollPage as waitFor } from "./harness/index.ts";

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024", name: "Test Listener" };

describeWithClient("signing in with the keyboard and the pointer", { launch: { keyring: true } }, (suite) => {
  const waitInPage = (what: string, script: string, ms?: number) => waitFor(suite.client, what, script, ms);

  const field = (name: string) => `document.querySelector('input[name="${name}"]')?.value`;

  it("types the test user's e-mail and password into the sign-in form and lands signed in", async () => {
    const { client } = suite;
    await click(client, 'input[name="email"]');
    await type(client, listener.email);
    await click(client, 'input[name="password"]');
    await type(client, listener.password);
    // What arrived in the fields came through the keyboard: the page saw trusted key events.
    assert.deepEqual(await client.evalInPage(`return [${field("email")}, ${field("password")}]`), [listener.email, listener.password]);

    await click(client, 'button[type="submit"]');

    await waitInPage(
      "the signed-in layout did not show the user's name",
      `const header = document.querySelector('[data-testid="app-layout"] header');
       return header && header.textContent.includes(${JSON.stringify(listener.name)}) ? location.pathname : null;`,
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
    await client.evalInPage('await window.__TARVELLO_IPC__.invoke("auth_logout", {}); location.assign("/login"); return null;');
    await waitInPage("the sign-in form did not come back", `return document.querySelector('input[name="email"]') !== null`);
    await click(client, 'input[name="email"]');
    await type(client, listener.email);
    await click(client, 'input[name="password"]');
    await type(client, "not-the-password");
    await press(client, "Return");

    const alert = await waitInPage("no refusal was shown", `return document.querySelector('[role="alert"]')?.textContent ?? null`);
    assert.equal(alert, "That e-mail and password do not match.");
    assert.equal(await client.evalInPage("return location.pathname"), "/login");
  });
});
